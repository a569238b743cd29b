#pragma once
// The one rule by which live samples are taken, whichever road brought them (shared-memory ring or monitor
// data file): a sample enters a live curve or an online file only when its time stamp is newer than the
// newest one held there, and newer than the sample taken before it in the same block. So neither the last
// block of an earlier monitoring run read again at a switch-on, nor a block that a server started anew or a
// ring wrap hands over a second time, makes a curve step back or hold a sample twice.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor {

// The samples of one block item that are taken: all of them (the rule's common case, nothing to copy), or
// the positions listed in Taken.
struct TNewerSamples {
    bool All = true;
    std::vector<uint32_t> Taken;
    size_t Count = 0;
    double Newest = 0;  // the newest stamp taken, or the newest held when none is
};

// Chooses among n time stamps (8-byte date-times, unaligned, little-endian) those newer than `newest` and
// than every stamp taken before them. A stamp that is not a number is never newer.
void ChooseNewerSamples(const uint8_t* times, size_t n, double newest, TNewerSamples& chosen);

// The chosen items of `width` bytes each, one after the other: `items` itself when all are chosen, else
// their copy in `scratch`.
const uint8_t* GatherChosenSamples(const uint8_t* items, size_t width, const TNewerSamples& chosen,
                                   std::vector<uint8_t>& scratch);

}  // namespace qor
