/*
 * Builds the windows, then wires them in a second pass, since runBox and texts exist only after
 * the editors.
 */
#include "vorn_windows.h"

#include <QGuiApplication>
#include <QScreen>

// Construction follows the header's declaration order: form1 first as parent, texts last because
// it takes the editors' grid pointers. Destruction runs backwards, so the children go before form1
// could delete them.
VornWindows::VornWindows(vorn::DesignState& design, UiDialogs& dialogs)
    : form1(design, dialogs),
      formCellSetup(design, &form1),
      aboutVORN(&form1),
      formCorrelations(design, &form1),
      formVarInfo(design, &form1),
      runBox(&form1),
      texts(form1.designBoxes(), formVarInfo.StringGrid1, formCorrelations.StringGrid1, formCellSetup.StringGrid1) {
    form1.setWindows({&formCellSetup, &aboutVORN, &formCorrelations, &formVarInfo, &runBox, &texts});
    formCellSetup.attach(texts, runBox, dialogs);
    formCorrelations.attach(texts, runBox, dialogs);
    formVarInfo.attach(texts, runBox, dialogs);
}

void VornWindows::showMainWindow() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = form1.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form1.move(frame.topLeft());
    }
    form1.show();
}
