#pragma once

#include <memory>

#include <QMainWindow>

#include "design/design_state.h"
#include "truth/answer_key.h"
#include "truth/population_model.h"

class QAction;
class QChartView;
class QComboBox;
class QHBoxLayout;
class QTabWidget;
class CorrelationsTab;
class KeyTab;
class TestsTab;
class UiDialogs;

// The results of the last run: the answer key beside the data, in five tabs (Key,
// Distributions, Scatter, Correlations, Tests). Non-modal; it keeps its own copy of the
// design and the generated data, so later edits in the wizard do not change what it
// shows. The figures come from the core; this window only lays them out and draws.
class ResultsWindow final : public QMainWindow {
    Q_OBJECT

public:
    ResultsWindow(UiDialogs& dialogs, QWidget* parent = nullptr);
    ~ResultsWindow() override;

    // Takes the design as the run left it and shows its results (throws as
    // ComputePopulationModel does).
    void showResults(const vorn::DesignState& design);

    [[nodiscard]] const vorn::AnswerKey& key() const { return m_key; }
    [[nodiscard]] QTabWidget* tabs() const { return m_tabs; }
    // The widget of the current tab that the plot exports save.
    [[nodiscard]] QWidget* currentPlot() const;

    // The current tab's picture as PNG or SVG, and the answer key in long form as CSV;
    // the File menu asks for the path. Throw vorn::FileError on a failed write.
    void writePng(const QString& path);
    void writeSvg(const QString& path);
    void writeKeyCsv(const QString& path);

private:
    // A tab of two labelled choices above a chart, as the Distributions and Scatter
    // tabs are laid out.
    struct ChartTab {
        QWidget* page;
        QComboBox* first;
        QComboBox* second;
        QChartView* view;
        QHBoxLayout* choices;  // the choices' row, ending in a stretch
    };

    void createMenus();
    ChartTab createChartTab(const QString& firstLabel, const char* firstName, const QString& secondLabel,
                            const char* secondName, const char* chartName, void (ResultsWindow::*draw)());
    QWidget* createDistributionsTab();
    QWidget* createScatterTab();
    void fillChoices();
    void drawDistribution();
    void drawScatter();

    UiDialogs& m_dialogs;
    std::unique_ptr<vorn::DesignState> m_design;
    vorn::PopulationModel m_model;
    vorn::AnswerKey m_key;

    QTabWidget* m_tabs = nullptr;
    KeyTab* m_keyTab = nullptr;
    QComboBox* m_distVariable = nullptr;
    QComboBox* m_distCell = nullptr;
    QChartView* m_distView = nullptr;
    QComboBox* m_scatterX = nullptr;
    QComboBox* m_scatterY = nullptr;
    QComboBox* m_scatterCells = nullptr;
    QChartView* m_scatterView = nullptr;
    CorrelationsTab* m_correlations = nullptr;
    TestsTab* m_testsTab = nullptr;
    bool m_filling = false;
};
