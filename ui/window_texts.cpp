/*
 * Carries text between the design's byte strings and the Qt line edits and grids, converting
 * through UTF-8. For each box it keeps the bytes last set beside what the box then showed.
 * SetBoxText writes that pair and BoxText compares the box with it, so an edit is noticed without
 * any signal. Grid cells have no such record.
 */
#include "window_texts.h"

#include <QLineEdit>
#include <QLocale>

#include "string_grid.h"

namespace {

// The largest length up to `limit` at which `text` can be cut without splitting a UTF-8
// sequence; bytes that are no UTF-8 are cut anywhere.
qsizetype utf8Boundary(const std::string& text, std::size_t limit) {
    // `text` must be longer than `limit`, since the byte at the cut is read. If a three-byte
    // character starts at 65535 and the limit is 65536, the cut steps back once and leaves the
    // character out whole.
    std::size_t cut = limit;
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    return static_cast<qsizetype>(cut);
}

}  // namespace

WindowTexts::WindowTexts(const std::array<QLineEdit*, 7>& boxes, StringGrid* varInfo, StringGrid* correlations,
                         StringGrid* cellSetup)
    : m_boxes(boxes), m_grids{varInfo, correlations, cellSetup} {}

std::string WindowTexts::BoxText(vorn::Box box) const {
    const auto i = static_cast<std::size_t>(box);
    const QString shown = m_boxes[i]->text();
    if (shown == m_setShown[i] && !m_setBytes[i].empty())
        return m_setBytes[i];
    return shown.toStdString();
}

void WindowTexts::SetBoxText(vorn::Box box, const std::string& text) {
    const auto i = static_cast<std::size_t>(box);
    QLineEdit* edit = m_boxes[i];
    if (text.size() > kLongestShownBoxText) {
        // Kept before the box changes, so that a text-changed handler reads the whole text.
        const QString beginning =
            QString::fromUtf8(text.data(), utf8Boundary(text, kLongestShownBoxText)) + QChar(0x2026);
        m_setBytes[i] = text;
        m_setShown[i] = beginning;
        if (edit->text() != beginning)
            edit->setText(beginning);
        // Read back because the line edit may keep less than it was given, for example through its
        // maximum length.
        m_setShown[i] = edit->text();
        return;
    }
    const QString value = QString::fromStdString(text);
    if (edit->text() != value)
        edit->setText(value);
    // Stored even when the box was left alone, as different invalid bytes can show as the same
    // replacement character.
    m_setBytes[i] = text;
    m_setShown[i] = edit->text();
}

std::string WindowTexts::CellText(vorn::Grid which, int column, int row) const {
    return grid(which)->cellText(column, row).toStdString();
}

void WindowTexts::SetCellText(vorn::Grid which, int column, int row, const std::string& text) {
    grid(which)->setCellText(column, row, QString::fromStdString(text));
}

void WindowTexts::SetGridSize(vorn::Grid which, int columns, int rows) { grid(which)->setGridSize(columns, rows); }

std::pair<int, int> WindowTexts::GridSize(vorn::Grid which) const {
    const StringGrid* g = grid(which);
    return {g->columnCount(), g->rowCount()};
}

char WindowTexts::DecimalSeparator() const {
    const QString point = QLocale().decimalPoint();
    // A separator such as U+066B does not fit the single ASCII char returned.
    if (point.size() == 1 && point.at(0).unicode() < 0x80)
        return static_cast<char>(point.at(0).unicode());
    return '.';
}

StringGrid* WindowTexts::grid(vorn::Grid which) const { return m_grids[static_cast<std::size_t>(which)]; }
