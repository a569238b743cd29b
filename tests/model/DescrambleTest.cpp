#include "model/Descramble.h"

#include <gtest/gtest.h>

#include <vector>

namespace qor {
namespace {

std::vector<uint8_t> patternBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

TEST(XorDescramble, KeyByteRestartsAtEveryBlockAndTwiceIsIdentity) {
    constexpr size_t guard = 16;  // bytes past the given length that must stay untouched
    for (int32_t length : {0, 1, 19999, 20000, 20001, 1000000}) {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> plain = patternBytes(length + guard);
        std::vector<uint8_t> buffer = plain;

        XorDescramble(buffer.data(), length);
        for (int32_t i = 0; i < length; ++i)
            ASSERT_EQ(buffer[i], plain[i] ^ DescrambleKeyTable[i % DescrambleBlockSize]) << "byte " << i;
        for (size_t i = length; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], plain[i]) << "guard byte " << i;

        XorDescramble(buffer.data(), length);
        EXPECT_EQ(buffer, plain);
    }
}

TEST(XorDescramble, ByteTwentyThousandUsesTheFirstKeyByte) {
    std::vector<uint8_t> buffer(20001, 0);
    XorDescramble(buffer.data(), static_cast<int32_t>(buffer.size()));
    EXPECT_EQ(buffer[20000], DescrambleKeyTable[0]);
    EXPECT_EQ(buffer[19999], DescrambleKeyTable[19999]);
}

TEST(XorDescramble, NonPositiveLengthChangesNothing) {
    const std::vector<uint8_t> plain = patternBytes(64);
    std::vector<uint8_t> buffer = plain;
    XorDescramble(buffer.data(), 0);
    XorDescramble(buffer.data(), -5);
    XorDescramble(nullptr, 10);
    EXPECT_EQ(buffer, plain);
}

// The table is fixed for good: files written by one copy of the program are read by every other. This
// guards it against an accidental edit by rebuilding it from the generator it was made with.
TEST(XorDescramble, KeyTableIsTheDocumentedXorshiftSequence) {
    uint32_t state = 0x514F5243u;
    for (int i = 0; i < DescrambleBlockSize; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        ASSERT_EQ(DescrambleKeyTable[i], static_cast<uint8_t>(state >> 24)) << "key byte " << i;
    }
}

}  // namespace
}  // namespace qor
