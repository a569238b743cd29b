/*
 * Checks when an item parsed from a row's file is handed out again and when it is parsed anew.
 * Each request goes through the fixture's get, which passes the row, the file's identity and a
 * parse that counts itself. Equal pointers therefore mean a kept item, and the counter tells how
 * many parses ran. The load generation is shared by the whole program, so each test begins its own
 * before its first request.
 */
#include "datasources/KeptFileData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datasources/DataFileInfo.h"
#include "datasources/DataFileIo.h"
#include "datasources/SampleReader.h"
#include "main/TestSupport.h"

namespace {

using qor::TOpenedDataFile;

// Rows of opened files over files in a scratch folder, and a kept item per row that counts its parses.
class KeptPerRowTest : public ::testing::Test {
protected:
    // Closes replaced handles too, and does so before the members, the scratch folder among them,
    // are destroyed.
    ~KeptPerRowTest() override {
        for (const int32_t handle : handles_) qor::CloseDataFileHandle(handle);
    }

    // A repeated name rewrites the file and opens it once more; the earlier handle stays open
    // until the fixture ends.
    TOpenedDataFile openFile(const std::string& name, const std::string& content) {
        qortest::writeText(dir_.file(name), content);
        TOpenedDataFile file;
        file.FileName = dir_.file(name);
        file.Handle = qor::OpenDataFileForReading(file.FileName);
        file.Format = qor::kFormatBinary80;
        handles_.push_back(file.Handle);
        return file;
    }

    std::shared_ptr<const int> get(size_t row, const TOpenedDataFile& file) { return get(kept_, row, file); }
    std::shared_ptr<const int> get(qor::TKeptPerRow<int>& kept, size_t row, const TOpenedDataFile& file) {
        // The parse runs only when nothing kept fits, so the items hold 1, 2, 3 in the order of
        // their parses.
        return kept.get(row, qor::FileIdentityOf(file),
                        [this] { return std::make_shared<const int>(++parses_); });
    }

    qortest::ScratchDir dir_;
    std::vector<int32_t> handles_;
    qor::TKeptPerRow<int> kept_;
    int parses_ = 0;
};

TEST_F(KeptPerRowTest, OneParsePerRowWhileTheLoadAndTheFileStayTheSame) {
    qor::BeginSampleLoadGeneration();
    const TOpenedDataFile first = openFile("first.dat", "abc");
    const TOpenedDataFile second = openFile("second.dat", "defg");
    const auto item = get(0, first);
    EXPECT_EQ(get(0, first), item);
    const auto other = get(1, second);
    EXPECT_NE(other, item);
    EXPECT_EQ(get(0, first), item);
    EXPECT_EQ(parses_, 2);

    qor::BeginSampleLoadGeneration();  // the next load parses again
    // The test still holds the old item, so a new one cannot reuse its address and the comparison
    // is reliable.
    EXPECT_NE(get(0, first), item);
    EXPECT_EQ(parses_, 3);

    // Release drops the items although neither the load nor the file changed, hence the fourth
    // parse.
    kept_.release();
    get(0, first);
    EXPECT_EQ(parses_, 4);
}

TEST_F(KeptPerRowTest, ParsedAnewWhenTheRowNoLongerNamesTheSameUnchangedFile) {
    struct Change {
        const char* what;
        std::function<void(TOpenedDataFile&)> apply;
    };
    // Each case changes the file or its row entry: the first grows the file from 3 to 6 bytes
    // behind the same handle, the next two open a file with the same three bytes, and the last
    // alters the format alone.
    const std::vector<Change> changes = {
        {"file grown", [](TOpenedDataFile& f) { qortest::writeText(f.FileName, "abcdef"); }},
        {"another file on the row", [this](TOpenedDataFile& f) { f = openFile("other.dat", "abc"); }},
        {"the row's file opened anew", [this](TOpenedDataFile& f) { f = openFile("row.dat", "abc"); }},
        {"other format", [](TOpenedDataFile& f) { f.Format = qor::kFormatCompressed86; }},
    };
    // One generation serves all cases, so a new load cannot be the cause of a second parse within
    // a case.
    qor::BeginSampleLoadGeneration();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        TOpenedDataFile file = openFile("row.dat", "abc");
        const auto before = get(0, file);
        change.apply(file);
        const auto after = get(0, file);
        EXPECT_NE(after, before);
        EXPECT_EQ(get(0, file), after);  // and kept again from then on
    }
}

TEST_F(KeptPerRowTest, AFileWhoseStateCannotBeTakenIsParsedAtEveryRequest) {
    qor::BeginSampleLoadGeneration();
    // No file of this name is written and no handle is opened, so there is no state to compare a
    // later request with.
    TOpenedDataFile closed;
    closed.FileName = dir_.file("none.dat");
    EXPECT_FALSE(qor::FileIdentityOf(closed).known());
    get(0, closed);
    get(0, closed);
    EXPECT_EQ(parses_, 2);
}

TEST_F(KeptPerRowTest, OverTheMemoryLimitOnlyTheRowAskedForStaysKept) {
    // Every item is counted as 6 bytes against a limit of 10, so one fits and two do not.
    qor::TKeptPerRow<int> limited(10, [](const int&) { return size_t{6}; });
    qor::BeginSampleLoadGeneration();
    const TOpenedDataFile first = openFile("first.dat", "abc");
    const TOpenedDataFile second = openFile("second.dat", "defg");
    const auto item = get(limited, 0, first);
    EXPECT_EQ(get(limited, 0, first), item);  // 6 bytes: within the limit
    get(limited, 1, second);                  // 12 bytes: row 0 dropped
    EXPECT_EQ(parses_, 2);
    get(limited, 1, second);
    EXPECT_EQ(parses_, 2);
    // Row 0 is parsed a third time, while the pointer held here outlives the dropped entry.
    EXPECT_NE(get(limited, 0, first), item);
    EXPECT_EQ(parses_, 3);
}

}  // namespace
