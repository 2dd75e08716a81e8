#pragma once

#include "design/design_state.h"
#include "design/design_texts.h"
#include "formats/setup_reader.h"
#include "wizard/wizard_logic.h"

namespace vorn {

// A host for programs without windows: step 1 is ApplyStep1, and the window states the
// Open command would change are recorded.
class CoreSetupHost final : public SetupHost {
public:
    CoreSetupHost(DesignState& design, DesignTexts& texts) : design_(design), texts_(texts) {}

    void ClickStep1() override { step1_ = ApplyStep1(design_, texts_); }
    void EnableSaveData() override { save_data_enabled_ = true; }
    void RequireCellEditor() override { cell_editor_required_ = true; }

    [[nodiscard]] const Step1Result& LastStep1() const { return step1_; }
    [[nodiscard]] bool SaveDataEnabled() const { return save_data_enabled_; }
    [[nodiscard]] bool CellEditorRequired() const { return cell_editor_required_; }

private:
    DesignState& design_;
    DesignTexts& texts_;
    Step1Result step1_;
    bool save_data_enabled_ = false;
    bool cell_editor_required_ = false;
};

}  // namespace vorn
