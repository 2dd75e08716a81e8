#include <QApplication>

#include "design/design_state.h"
#include "dialogs.h"
#include "platform/signals.h"
#include "vorn_windows.h"

int main(int argc, char* argv[]) {
    // The design record comes first, before the toolkit and any window, with its
    // initial values and default file names.
    vorn::DesignState design;

    // A run or Save interrupted by a signal leaves no temporary file behind.
    vorn::RemoveTemporaryFilesOnSignals();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VORN"));

    QtUiDialogs dialogs;
    VornWindows windows(design, dialogs);
    windows.showMainWindow();
    return QApplication::exec();
}
