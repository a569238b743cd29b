// Numbers in the files shared with the server always use "."; parsing and formatting must not follow a
// locale whose decimal separator is a comma.
#include "model/FormatNumber.h"
#include "model/SafeParse.h"

#include "main/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace qor {
namespace {

// Switches LC_NUMERIC to a German locale for the test's duration: an installed one, or one compiled into a
// scratch folder with localedef when the machine has the locale sources.
class CommaLocale {
public:
    CommaLocale() {
        if (trySet()) return;
        if (!qortest::haveProgram("localedef")) return;
        scratch_.emplace();
        qortest::runCommand("localedef -i de_DE -f UTF-8 " + scratch_->file("de_DE.UTF-8") + " 2>/dev/null");
        const char* old = std::getenv("LOCPATH");
        if (old) oldLocPath_ = old;
        setenv("LOCPATH", scratch_->path().c_str(), 1);
        trySet();
    }
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, "C");
        if (!scratch_) return;
        if (oldLocPath_) {
            setenv("LOCPATH", oldLocPath_->c_str(), 1);
        } else {
            unsetenv("LOCPATH");
        }
    }
    bool active() const { return active_; }

private:
    bool trySet() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
            if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',') {
                return active_ = true;
            }
        }
        return false;
    }

    bool active_ = false;
    std::optional<qortest::ScratchDir> scratch_;
    std::optional<std::string> oldLocPath_;
};

TEST(LocaleIndependence, PointIsTheSeparatorWhateverTheLocale) {
    CommaLocale locale;
    if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma is available";
    EXPECT_EQ(SafeStrToFloat("1.5"), 1.5f);
    EXPECT_EQ(SafeStrToFloat("1,5"), 15.0f);
    EXPECT_EQ(SafeStrToFloat("-2.5e-1"), -0.25f);
    EXPECT_EQ(FormatByMagnitude(3.14159f, 1e12f, 2), "3.142");
    EXPECT_EQ(FormatByMagnitude(0.005f, 1e12f, 5), "5.0000E-003");
    EXPECT_EQ(FormatSingleByMagnitude(1234567.5f, 1e12f, 1), "1234567.5");
    EXPECT_EQ(FormatByMagnitudeShort(0.25f, 1e12f), "0.25000000");
}

}  // namespace
}  // namespace qor
