#pragma once

#include <array>

#include <QCheckBox>
#include <QMainWindow>

#include "design/design_state.h"
#include "design/design_texts.h"
#include "wizard/after_open.h"
#include "wizard/wizard_stages.h"

class EditorWindow;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QWidget;
class ResultsWindow;
class StringGrid;
class TAboutVORN;
class TformCellSetup;
class TformCorrelations;
class TformVarInfo;
class TRunBox;
class UiDialogs;

// The main window "Form1": the four-step wizard. Its enabled and visible states, with
// DesignState, are the whole state of the wizard; the handlers below are its events.
class TForm1 final : public QMainWindow {
    Q_OBJECT

public:
    TForm1(vorn::DesignState& design, UiDialogs& dialogs, QWidget* parent = nullptr);

    // The other windows and the texts over all of them; set once at start-up, before
    // the first event.
    struct Windows {
        TformCellSetup* cellSetup = nullptr;
        TAboutVORN* about = nullptr;
        TformCorrelations* correlations = nullptr;
        TformVarInfo* varInfo = nullptr;
        TRunBox* runBox = nullptr;
        vorn::DesignTexts* texts = nullptr;
    };
    void setWindows(const Windows& windows);

    // Gives the window its fixed size for a screen whose available area is `available`:
    // the menu bar over the whole client area where that fits with the window's frame,
    // else as much as fits, the client area scrolling. An empty area leaves the whole.
    void fitTo(const QRect& available);

    // The boxes that hold design texts, in the order of vorn::Box.
    [[nodiscard]] std::array<QLineEdit*, 7> designBoxes() const;

    // Enables, disables, shows and hides the controls as the wizard's table says for
    // `event`. The editors' signals and the Open command arrive here.
    void showStage(vorn::WizardEvent event);

public slots:
    void ok_step1Click();
    void txt_facChange();
    void txt_varChange();
    void btnVarInfoClick();
    void btnNamesClick();
    void btnCorrsClick();
    void btnWithinClick();
    void chkExactToggle(bool checked);
    void btnShapesClick();
    void ok_step2Click();
    void txt_l1Change();
    void txt_l2Change();
    void txt_l3Change();
    void btnCellMeansClick();
    void ok_step3Click();
    void txtseedChange();
    void btn_randomClick();
    void btnSaveDataClick();
    void btnGenerateClick();
    void OpenVORNFile1Click();
    void SaveVORNFile1Click();
    void Reset1Click();
    void Exit1Click();
    void About1Click();
    void ShowResults1Click();
    void UserGuide1Click();
    void MakeClassSet1Click();

private:
    QMenu* File1 = nullptr;
    QAction* OpenVORNFile1 = nullptr;
    QAction* SaveVORNFile1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* Reset1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;
    QAction* ShowResults1 = nullptr;
    QAction* UserGuide1 = nullptr;
    QAction* MakeClassSet1 = nullptr;
    // Below the steps, only after an Open: what to accept next (lbl_afterOpen).
    QLabel* lbl_afterOpen = nullptr;
    vorn::AfterOpenGuide m_afterOpen;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* txtTitle = nullptr;

    QGroupBox* box_step1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txt_fac = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txt_var = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* lbl_step1 = nullptr;
    QPushButton* ok_step1 = nullptr;

    QGroupBox* box_step2 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* btnVarInfo = nullptr;
    QPushButton* btnNames = nullptr;
    QCheckBox* chkLevelLabels = nullptr;
    QPushButton* btnCorrs = nullptr;
    QPushButton* btnWithin = nullptr;  // the within factors editor (within_dialog.h)
    QCheckBox* chkExact = nullptr;     // exact samples (generate/exact_samples.h)
    QPushButton* btnShapes = nullptr;  // the score shapes editor (shape_dialog.h)
    QLabel* lbl_step2 = nullptr;
    QPushButton* ok_step2 = nullptr;

    QGroupBox* box_step3 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lbl_l1 = nullptr;
    QLineEdit* txt_l1 = nullptr;
    QLabel* lbl_l2 = nullptr;
    QLineEdit* txt_l2 = nullptr;
    QLabel* lbl_l3 = nullptr;
    QLineEdit* txt_l3 = nullptr;
    QPushButton* btnCellMeans = nullptr;
    QLabel* lbl_step3 = nullptr;
    QPushButton* ok_step3 = nullptr;

    QGroupBox* box_step4 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* txtseed = nullptr;
    QPushButton* btn_random = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* btnSaveData = nullptr;
    // The data file long (a line per case and variable) instead of wide, for this run.
    QCheckBox* chkLongData = nullptr;
    QLabel* lbl_step4 = nullptr;
    QPushButton* ok_step4 = nullptr;

    void createMenus();
    // Enter on a focused button, and the OK buttons' Alt+1 to Alt+4.
    void setUpKeyboard();
    void createTitleStrip(QWidget* client);
    void createStepBoxes(QWidget* client);
    void createStep1();
    void createStep2();
    void createStep3();
    void createStep4();
    void connectHandlers();

    // What a change of the design's size and the opening of step 2's editors undo.
    void countsChanged();
    // Records that `step` of an opened design was accepted and shows what is next.
    void afterOpenAccepted(vorn::AfterOpenStep step);
    // The after-Open line, in a status bar that the window grows by while it shows.
    void showAfterOpenLine();
    void setLevelRowVisible(int factor, bool visible);
    // Opens a step 2 editor: `grid`'s columns `columnWidth` wide, the grid laid out by
    // `prepare`, the editor shown again as long as its OK leaves the input invalid.
    void openStep2Editor(EditorWindow* editor, StringGrid* grid, int columnWidth,
                         void (*prepare)(const vorn::DesignState&, vorn::DesignTexts&));

    QScrollArea* m_scroll = nullptr;
    // The screen area fitTo was last given (empty: none), kept for the after-Open line.
    QRect m_fitArea;

    vorn::DesignState& m_design;
    UiDialogs& m_dialogs;
    Windows m_windows;
    ResultsWindow* m_results = nullptr;  // made at the first finished run
    // The widget or menu item of each wizard control, in the order of vorn::WizardControl.
    std::array<QObject*, vorn::kWizardControlCount> m_stageControls{};
};
