#pragma once

#include <vector>

#include <QDialog>
#include <QList>

#include "design/design_state.h"
#include "design/design_texts.h"
#include "wizard/names_logic.h"

class QLineEdit;
class QPushButton;
class QScrollArea;
class UiDialogs;

// The names editor of step 2: a box for each factor's name and its levels' labels and
// for each variable's name, in the order of vorn::NameBoxes, each showing its default
// greyed while empty. OK (Enter) takes the boxes when the core accepts them and closes;
// refused, it shows the message and puts the cursor in the box at fault. Cancel (Esc)
// closes and leaves the design's names as they were. Made for one round of editing.
class NamesEditor final : public QDialog {
    Q_OBJECT

public:
    NamesEditor(vorn::DesignState& design, const vorn::DesignTexts& texts, UiDialogs& dialogs,
                QWidget* parent = nullptr);

    [[nodiscard]] const QList<QLineEdit*>& boxes() const { return m_boxes; }
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

public slots:
    void accept() override;

private:
    vorn::DesignState& m_design;
    UiDialogs& m_dialogs;
    QScrollArea* m_scroll = nullptr;
    std::vector<vorn::NameBox> m_fields;
    QList<QLineEdit*> m_boxes;
};
