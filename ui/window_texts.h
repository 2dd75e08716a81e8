#pragma once

#include <array>
#include <string>

#include <QString>

#include "design/design_texts.h"

class QLineEdit;
class StringGrid;

// The design's texts as the windows hold them: the main window's edit boxes and the
// three editors' grids. Setting a box to a different text fires its text-changed
// handler, as typing does; setting the text it already shows fires nothing. A box gives
// back the very bytes it was set to while it still shows what they were shown as, so a
// text that is no valid UTF-8 (a setup file in another code page) is written again as
// the file had it.
//
// A box shows at most kLongestShownBoxText bytes of a text: a longer one (a setup file's
// line of many megabytes) shows its beginning and "…", while the whole text stays here
// and is what BoxText gives until the box is edited. The toolkit lays out a line edit's
// whole text and keeps tens of bytes per character for it, so a box holding such a text
// whole would cost many times its size.
class WindowTexts final : public vorn::DesignTexts {
public:
    static constexpr std::size_t kLongestShownBoxText = 65536;

    // Boxes in the order of vorn::Box: title, factors, variables, level 1..3, seed.
    WindowTexts(const std::array<QLineEdit*, 7>& boxes, StringGrid* varInfo, StringGrid* correlations,
                StringGrid* cellSetup);

    [[nodiscard]] std::string BoxText(vorn::Box box) const override;
    void SetBoxText(vorn::Box box, const std::string& text) override;
    [[nodiscard]] std::string CellText(vorn::Grid grid, int column, int row) const override;
    void SetCellText(vorn::Grid grid, int column, int row, const std::string& text) override;
    void SetGridSize(vorn::Grid grid, int columns, int rows) override;
    [[nodiscard]] std::pair<int, int> GridSize(vorn::Grid grid) const override;
    // The first character of the user's locale decimal point; '.' when it is not ASCII.
    [[nodiscard]] char DecimalSeparator() const override;

private:
    [[nodiscard]] StringGrid* grid(vorn::Grid which) const;

    std::array<QLineEdit*, 7> m_boxes;
    // Per box: the bytes last set and the text the box showed for them.
    std::array<std::string, 7> m_setBytes;
    std::array<QString, 7> m_setShown;
    std::array<StringGrid*, 3> m_grids;
};
