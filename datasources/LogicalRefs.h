#pragma once
// References to logical signals inside expressions. "[-1:" n "]" names logical signal n by its place in
// the list; blanks inside the brackets are allowed (reading Logicals.ini removes them). A name after
// "[-1:" is no numbered reference: it is looked up by name whenever the expression is read.
//
// One place keeps its positional meaning: the pass selector. In "Hold(x,[-1:1],k)" the second argument is
// whatever logical signal stands first in the list (the one that carries the current pass number), not
// the logical that happened to stand there when the expression was written.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qor {

struct TLogicalRef {
    size_t Begin = 0;  // the "[" of the reference
    size_t End = 0;    // one past its "]"
    int32_t Number = 0;
    bool PassSelector = false;
};

// The numbered references of the text, left to right. A number too large for 32 bits reads as 0.
std::vector<TLogicalRef> FindLogicalRefs(std::string_view text);

}  // namespace qor
