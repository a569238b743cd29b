#pragma once
// The demonstration data file of the open text-header format (format 18, "QORCommon1") that other systems
// can write to hand their data to the client: a 67-line header in the GBK code page (its Chinese remarks
// explain the fields), followed by 400,001 random printable bytes that stand in for the samples.
#include <cstdint>
#include <random>
#include <string>

namespace qor {

inline constexpr size_t kDemoHeaderBytes = 1379;
inline constexpr size_t kDemoSampleBytes = 400001;

// The header as the file holds it (GBK, CR LF line ends).
std::string DemoDataFileHeader();
// "<folder>/yyyymmdd_hhmmss_third.dat" for the moment `now`.
std::string DemoDataFileName(const std::string& folder, double now);
// Writes the file unless a file of that name exists; "" when it is there, else the system's reason why it
// could not be written (nothing is left).
std::string WriteDemoDataFile(const std::string& fileName, std::mt19937& random);

}  // namespace qor
