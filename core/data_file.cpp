#include "data_file.h"

#include <ostream>
#include <string>

#include "number_text.h"

namespace vorn {

void WriteDataFile(std::ostream& out, const DesignState& design) {
    const int factors = design.NumFactors;
    const int vars = design.NumVars;

    std::string line;
    for (int k = 1; k <= factors; ++k) {
        if (k > 1)
            line += ',';
        line += "factor" + std::to_string(k);
    }
    for (int v = 1; v <= vars; ++v)
        line += ",score" + std::to_string(v);
    line += "\r\n";
    out << line;

    for (int i = 1; i <= design.TotalCases; ++i) {
        line.clear();
        for (int k = 1; k <= factors + vars; ++k) {
            if (k > 1)
                line += ',';
            const int decimals = k <= factors ? 0 : design.VarParams.Decimals[k - factors];
            line += FileNumber(design.GeneratedData(i, k), decimals);
        }
        line += "\r\n";
        out << line;
    }
}

}  // namespace vorn
