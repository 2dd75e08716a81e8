#include "script/generate_into.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"

namespace {

namespace fs = std::filesystem;

const fs::path kTwoByThree = fs::path(VORN_TEST_DATA_DIR) / ".." / ".." / ".." / "examples" / "two_by_three.TXT";

vorn::Design TwoByThree() { return vorn::BuildDesign(vorn::ReadSetup(kTwoByThree.string())); }

// Data sets as records, the way the Python module lays them out: an int32 for each
// whole-number column, a double for each score, packed. Every byte starts as 0xFF, so
// a double never written reads as NaN.
struct Records {
    explicit Records(const vorn::GeneratedLayout& layout) {
        for (std::size_t k = 0; k < layout.names.size(); ++k) {
            offsets.push_back(width);
            width += k < layout.whole_columns ? 4 : 8;
        }
        bytes.assign(layout.rows * width, static_cast<char>(0xFF));
        for (std::size_t k = 0; k < layout.names.size(); ++k)
            places.push_back({bytes.data() + offsets[k], static_cast<std::ptrdiff_t>(width), k < layout.whole_columns});
    }

    // Column k of row r as a double.
    [[nodiscard]] double At(std::size_t r, std::size_t k) const {
        const char* at = bytes.data() + r * width + offsets[k];
        if (places[k].int32) {
            std::int32_t whole = 0;
            std::memcpy(&whole, at, sizeof whole);
            return whole;
        }
        double value = 0;
        std::memcpy(&value, at, sizeof value);
        return value;
    }

    std::size_t width = 0;
    std::vector<std::size_t> offsets;
    std::vector<char> bytes;
    std::vector<vorn::ColumnPlace> places;
};

// Every job count makes the data sets Generate makes on one thread, written into
// strided records of mixed types as well as into plain columns.
TEST(GenerateIntoTest, EveryJobCountGivesTheSameDataSets) {
    vorn::Design design = TwoByThree();
    const vorn::GeneratedColumns expected = vorn::Generate(design, 500, 9);
    const vorn::GeneratedLayout layout = vorn::LayOutGenerated(design, 500, 9, std::nullopt);
    ASSERT_EQ(layout.names, expected.names);
    ASSERT_EQ(layout.whole_columns, 4U);  // replication, seed, factor1, factor2
    for (const int jobs : {1, 2, 4, 0}) {
        SCOPED_TRACE(jobs);
        Records records(layout);
        vorn::GenerateInto(design, layout, records.places, vorn::GenerateControl{jobs, {}});
        for (std::size_t r = 0; r < layout.rows; ++r)
            for (std::size_t k = 0; k < layout.names.size(); ++k)
                ASSERT_EQ(records.At(r, k), expected.columns[k][r]) << "row " << r << ", column " << k;
    }
    // The last data set is seed 508's, as vorn-batch -s 508 makes it alone.
    const vorn::GeneratedColumns last = vorn::Generate(design, 508);
    EXPECT_EQ(last.columns.back(),
              std::vector<double>(expected.columns.back().end() - 120, expected.columns.back().end()));
}

// The long form holds the wide data sets reshaped: a row per case and variable, the
// case numbered within its data set, the variable's number or its within levels, its
// score; with the wide form's replication, seed and factors in front.
TEST(GenerateIntoTest, TheLongFormIsTheWideOneReshaped) {
    for (const bool within : {false, true}) {
        SCOPED_TRACE(within);
        vorn::Design design = TwoByThree();
        if (within)
            design.State().Extensions.within.factors = {{"", 3, {}}};
        const vorn::GeneratedColumns wide = vorn::Generate(design, 500, 3);
        const vorn::GeneratedLayout layout =
            vorn::LayOutGenerated(design, 500, 3, std::nullopt, vorn::DataFormat::Long);
        EXPECT_EQ(layout.names, (std::vector<std::string>{"replication", "seed", "case", "factor1", "factor2",
                                                          within ? "within1" : "variable", "score"}));
        ASSERT_EQ(layout.whole_columns, 6U);
        ASSERT_EQ(layout.rows, 3U * 120U * 3U);
        for (const int jobs : {1, 2}) {
            SCOPED_TRACE(jobs);
            Records records(layout);
            vorn::GenerateInto(design, layout, records.places, vorn::GenerateControl{jobs, {}});
            for (std::size_t r = 0; r < wide.columns[0].size(); ++r)
                for (std::size_t v = 0; v < 3; ++v) {
                    const std::size_t row = r * 3 + v;
                    const std::vector<double> expected{
                        wide.columns[0][r],    wide.columns[1][r], static_cast<double>(r % 120 + 1),
                        wide.columns[2][r],    wide.columns[3][r], static_cast<double>(v + 1),
                        wide.columns[4 + v][r]};
                    for (std::size_t k = 0; k < expected.size(); ++k)
                        ASSERT_EQ(records.At(row, k), expected[k]) << "row " << row << ", column " << k;
                }
        }
    }
    vorn::Design clash = TwoByThree();
    clash.State().Extensions.names.SetFactor(1, "case");
    EXPECT_THROW((void)vorn::LayOutGenerated(clash, 1, 1, std::nullopt, vorn::DataFormat::Long), vorn::InputError);
}

#ifdef __linux__
std::size_t ThreadsOfThisProcess() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}
#endif

// An interrupt stops the call at the next data set: none is started after it, every
// thread has ended when it throws, and the design is left as it was.
TEST(GenerateIntoTest, AnInterruptStopsTheCallAndItsThreads) {
    vorn::Design design = TwoByThree();
    const std::string seed_box = design.Texts().BoxText(vorn::Box::Seed);
    const long long replications = 2000;
    const vorn::GeneratedLayout layout = vorn::LayOutGenerated(design, 1, replications, std::nullopt);
    for (const int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
#ifdef __linux__
        const std::size_t threads_before = ThreadsOfThisProcess();
#endif
        Records records(layout);
        int asked = 0;
        vorn::GenerateControl control{jobs, [&asked] { return ++asked == 3; }};
        EXPECT_THROW(vorn::GenerateInto(design, layout, records.places, control), vorn::GenerationInterrupted);
        EXPECT_EQ(asked, 3);
#ifdef __linux__
        EXPECT_EQ(ThreadsOfThisProcess(), threads_before);
#endif
        // The threads run a few data sets ahead of the one taken, no more.
        const std::size_t made_rows = 120U * (jobs == 1 ? 2 : 3 + 4 * jobs);
        EXPECT_FALSE(std::isnan(records.At(0, layout.names.size() - 1)));
        for (std::size_t r = made_rows; r < layout.rows; r += 120)
            ASSERT_TRUE(std::isnan(records.At(r, layout.names.size() - 1))) << "row " << r;
        EXPECT_EQ(design.Texts().BoxText(vorn::Box::Seed), seed_box);
    }
    // And the design generates as before.
    vorn::Design fresh = TwoByThree();
    EXPECT_EQ(vorn::Generate(design, 7).columns, vorn::Generate(fresh, 7).columns);
}

// A result is refused up front when rows x columns x 8 bytes exceed the memory
// available; 2 data sets of the 2 x 3 example are 240 rows of 7 columns, 13440 bytes.
TEST(GenerateIntoTest, AResultLargerThanTheMemoryAvailableIsRefused) {
    const vorn::Design design = TwoByThree();
    const struct {
        long long replications;
        std::optional<std::uint64_t> available;
        const char* message;  // nullptr: taken
    } cases[] = {
        {2, 13440, nullptr},
        {2, std::nullopt, nullptr},
        {2, 13439,
         "The data sets cannot be held: 240 rows x 7 columns x 8 bytes is 13440 bytes, more than the 13439 bytes of "
         "memory available."},
        {1, 0,
         "The data sets cannot be held: 120 rows x 5 columns x 8 bytes is 4800 bytes, more than the 0 bytes of memory "
         "available."},
        // The largest count the batch takes: 3000 cases fit in 64 bits of bytes.
        {2147483647, std::numeric_limits<std::uint64_t>::max() / 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replications);
        if (c.message == nullptr) {
            EXPECT_EQ(vorn::LayOutGenerated(design, 1, c.replications, c.available).rows,
                      120U * static_cast<std::size_t>(c.replications));
            continue;
        }
        try {
            (void)vorn::LayOutGenerated(design, 1, c.replications, c.available);
            ADD_FAILURE() << "taken";
        } catch (const vorn::InputError& error) {
            EXPECT_EQ(error.Message(), c.message);
        }
    }
}

}  // namespace
