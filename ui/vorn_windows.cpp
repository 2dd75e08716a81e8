/*
 * Builds the windows as members of one object, links them to each other and places the main
 * window.
 */
#include "vorn_windows.h"

#include <QGuiApplication>
#include <QScreen>

#include "screen_fit.h"

// Members are built in their declared order: form1 before the windows that take it as parent,
// texts last because it needs their grids. Destruction runs backwards, so the children go before
// form1.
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
        const QRect available = screen->availableGeometry();
        form1.fitTo(available);
        // Read after fitTo, so that the final size is centred.
        QRect frame = form1.frameGeometry();
        frame.moveCenter(available.center());
        form1.move(frame.topLeft());
        keepWithin(&form1, available);
    }
    form1.show();
}
