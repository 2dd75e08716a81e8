#pragma once

#include "design/design_state.h"
#include "editor_window.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;

// The "Correlations Among Variables" editor: a modal window over the main window whose
// grid StringGrid1 holds the lower triangle of the correlation matrix as texts. Created
// once at start-up, hidden between uses. Its commands forward to the core
// (corr_logic.h).
class TformCorrelations final : public EditorWindow {
    Q_OBJECT

public:
    explicit TformCorrelations(vorn::DesignState& design, QWidget* parent = nullptr);

    QLabel* Label3 = nullptr;

    QFrame* Panel1 = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* btncorr12 = nullptr;
    QPushButton* btncorrdefault = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button3 = nullptr;

    QLabel* Label1 = nullptr;

    QMenu* File1 = nullptr;
    QAction* OpenFileofCorrelations1 = nullptr;
    QAction* SaveFileofCorrelations1 = nullptr;

    void BitBtnOKClick() override;
    void BitBtnCancelClick() override;

public slots:
    void btncorr12Click();
    void btncorrdefaultClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    void createFillPanel();
    void createCommands();
};
