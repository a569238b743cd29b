// A scan of the tests themselves: every wait goes through the one wait helper (tests/main/WaitFor.h), and
// every bound a test gives an event is at least the helper's floor, so that the suite holds on a loaded
// machine. It walks every folder under tests/, so a test added later is scanned without being listed. It
// fails on
//  - a pause or a clock of its own: a sleep, Qt's qWait/qWaitFor, a deadline or elapsed timer, the steady
//    clock read (a test that times work asserts a speed);
//  - a loop that handles Qt events until something happens;
//  - a wait call (WaitFor..., Qt's waitFor..., ...Until, a future's wait_for, and every function of the
//    tests whose last parameter is a bound or time-out) whose bound is a number below the floor (0 only
//    looks), or a bound, time-out or deadline constant or default below it.
// A pause that is no wait for an event (a worker made slow on purpose, a stamp that must differ) carries the
// marker "own wait:" and its reason on the same line or the line above; they are kept rare.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "main/SourceScan.h"
#include "main/WaitFor.h"

namespace {

const char kOwnWaitMarker[] = "own wait:";

// Pauses and clocks that only the helper uses.
const qortest::TScanPattern kPause(
    {"sleep", "Sleep", "qWait", "Deadline", "Elapsed", "now", "steady_clock"},
    R"(\b(sleep_for|sleep_until|usleep|msleep|qSleep|qWait|qWaitFor)\s*\(|QThread::sleep\s*\(|)"
    R"(\bQDeadlineTimer\b|\bQElapsedTimer\b|\bsteady_clock::now\b|=\s*std::chrono::steady_clock\s*;)");
// A loop header (while, do, or a for that is not a plain count or a walk over a range).
const qortest::TScanPattern kLoopHeader({"while", "for", "do"}, R"(^\s*(\}\s*)?(while|do|for)\b)");
const std::regex kPlainFor(R"(^\s*for\s*\((\s*[^;&|]*;[^;&|]*;[^;&|)]*|[^;]*:[^;]*)\)\s*)");
// The calls that wait with a bound, besides the tests' own functions that take one last; each holds a word.
const char kWaitCalls[] = R"(\w*WaitFor\w*|waitFor\w*|qWaitFor\w*|\w*Until|wait_for|wait_until)";
const std::vector<std::string> kWaitCallWords = {"WaitFor", "waitFor", "Until", "wait_for", "wait_until"};
// The last parameter of a function of the tests: a bound or a time-out with a default.
const qortest::TScanPattern kBoundParameter(
    {"imeout", "ound"}, R"(\bint\s+\w*(Timeout|timeout|Bound|bound)\w*\s*=\s*[\w:]+\)\s*(const\s*)?\{)");
// A bound, time-out or deadline given a number: a constant, a variable or a parameter's default.
const qortest::TScanPattern kBoundNumber(
    {"imeout", "ound", "eadline", "ait"},
    R"(\b\w*(Timeout|timeout|Bound|bound|Deadline|deadline|WaitMs|waitMs)\w*\s*=\s*([0-9][0-9']*)\b)");

// The line without its // comment (a // inside a string literal stays).
std::string WithoutLineComment(const std::string& line) {
    bool inString = false;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        if (line[i] == '\\' && inString) {
            ++i;
        } else if (line[i] == '"') {
            inString = !inString;
        } else if (!inString && line[i] == '/' && line[i + 1] == '/') {
            return line.substr(0, i);
        }
    }
    return line;
}

// The number of milliseconds an argument names, or -1 when it is no number: 3000, 3'000, 2s, 500ms,
// std::chrono::seconds(2), std::chrono::milliseconds(500).
long long MillisecondsOf(const std::string& argument) {
    static const std::regex number(
        R"(^\s*(std::chrono::)?(seconds|milliseconds)?\s*\(?\s*([0-9][0-9']*)\s*(ms|s)?\s*\)?\s*$)");
    std::smatch match;
    if (!std::regex_match(argument, match, number)) return -1;
    std::string digits = match[3].str();
    std::erase(digits, '\'');
    const long long value = std::stoll(digits);
    return match[2] == "seconds" || match[4] == "s" ? value * 1000 : value;
}

// The top-level arguments of the call whose '(' is at `open` in `text`; empty when the call does not close.
std::vector<std::string> ArgumentsAt(const std::string& text, size_t open) {
    std::vector<std::string> arguments(1);
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        // A literal is copied whole (a quote between digits separates them: 2'000).
        if (c == '"' ||
            (c == '\'' && (i == 0 || std::isdigit(static_cast<unsigned char>(text[i - 1])) == 0))) {
            size_t end = i + 1;
            while (end < text.size() && text[end] != c) end += text[end] == '\\' ? 2 : 1;
            if (depth > 0) arguments.back() += text.substr(i, end - i + 1);
            i = end;
            continue;
        }
        if (c == '(' || c == '{' || c == '[') {
            if (depth++ == 0) continue;
        } else if (c == ')' || c == '}' || c == ']') {
            if (--depth == 0) return arguments;
        } else if (c == ',' && depth == 1) {
            arguments.emplace_back();
            continue;
        }
        arguments.back() += c;
    }
    return {};
}

// The loop that starts at `at` in `text` (at its while, do or for): its header and its statement or block.
std::string LoopAt(const std::string& text, size_t at) {
    // A closing ')' or '}' at depth zero, or a ';' at depth zero after the header, ends it.
    int depth = 0;
    bool headerDone = text.compare(at, 2, "do") == 0;
    for (size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = text.find('"', i + 1);
            if (i == std::string::npos) break;
        } else if (c == '(' || c == '{') {
            ++depth;
        } else if (c == ')' || c == '}') {
            if (--depth == 0) {
                if (headerDone || c == '}') return text.substr(at, i + 1 - at);
                headerDone = true;
            }
        } else if (c == ';' && depth == 0 && headerDone) {
            return text.substr(at, i + 1 - at);
        }
    }
    return text.substr(at);
}

struct Finding {
    int Line;
    std::string Why;
};

// The names of the functions in a source whose last parameter is a bound (calls to them are waits).
std::vector<std::string> BoundedFunctions(const std::string& source) {
    std::vector<std::string> names;
    for (size_t at = source.find("int "); at != std::string::npos; at = source.find("int ", at + 1)) {
        std::smatch parameter;
        const size_t end = std::min(source.find('\n', source.find('{', at)), source.size());
        if (!kBoundParameter.Mentioned(std::string_view(source).substr(at, end - at)) ||
            !std::regex_search(source.cbegin() + static_cast<std::ptrdiff_t>(at),
                               source.cbegin() + static_cast<std::ptrdiff_t>(end), parameter,
                               kBoundParameter.Expression(), std::regex_constants::match_continuous))
            continue;
        // Back to the '(' that opens the parameters, and the name before it.
        int depth = 0;
        size_t open = at;
        while (open > 0 && !(source[open] == '(' && depth == 0)) {
            if (source[open] == ')') ++depth;
            if (source[open] == '(') --depth;
            --open;
        }
        size_t begin = open;
        while (begin > 0 &&
               (std::isalnum(static_cast<unsigned char>(source[begin - 1])) != 0 || source[begin - 1] == '_'))
            --begin;
        if (begin < open) names.push_back(source.substr(begin, open - begin));
    }
    return names;
}

// The calls that wait: the usual ones and the tests' own functions that take a bound last.
qortest::TScanPattern WaitCalls(const std::vector<std::string>& bounded) {
    std::string names = kWaitCalls;
    std::vector<std::string> words = kWaitCallWords;
    for (const std::string& name : bounded) {
        names += "|" + name;
        words.push_back(name);
    }
    return qortest::TScanPattern(words, R"(\b()" + names + R"()\s*\()");
}

// What the scan finds in one source: the line (1-based) and why.
std::vector<Finding> ScanSource(const std::string& source,
                                const qortest::TScanPattern& waitCall = WaitCalls({})) {
    std::vector<std::string> lines;
    for (size_t begin = 0; begin <= source.size();) {
        size_t end = source.find('\n', begin);
        if (end == std::string::npos) end = source.size();
        lines.push_back(source.substr(begin, end - begin));
        begin = end + 1;
    }
    std::vector<std::string> code;
    std::string text;  // the code without comments, lines kept
    std::vector<size_t> lineStart;
    for (const std::string& line : lines) {
        code.push_back(WithoutLineComment(line));
        lineStart.push_back(text.size());
        text += code.back() + "\n";
    }
    const auto marked = [&](size_t index) {
        return lines[index].find(kOwnWaitMarker) != std::string::npos ||
               (index > 0 && lines[index - 1].find(kOwnWaitMarker) != std::string::npos);
    };
    const auto lineAt = [&](size_t offset) {
        return static_cast<size_t>(std::upper_bound(lineStart.begin(), lineStart.end(), offset) -
                                   lineStart.begin()) -
               1;
    };
    std::vector<Finding> found;
    const auto report = [&](size_t index, const std::string& why) {
        const int line = static_cast<int>(index) + 1;
        if (!marked(index) && (found.empty() || found.back().Line != line)) found.push_back({line, why});
    };
    for (size_t index = 0; index < code.size(); ++index) {
        const std::string& line = code[index];
        // Only lines that name a pause, a clock or a bound go through the expressions (the scan stays cheap).
        if (kPause.Search(line)) report(index, "a pause or clock of its own");
        std::smatch bound;
        if (kBoundNumber.Search(line, bound)) {
            std::string digits = bound[2].str();
            std::erase(digits, '\'');
            const long long ms = std::stoll(digits);
            if (ms > 0 && ms < qortest::kWaitFloorMs) report(index, "a bound below the floor");
        }
        std::smatch loop;
        if (kLoopHeader.Search(line, loop) && !std::regex_search(line, kPlainFor)) {
            // A loop that does little but handle events (a walk that handles them between its steps does
            // more).
            const std::string body = LoopAt(text, lineStart[index] + static_cast<size_t>(loop.position(2)));
            const auto statements = std::count(body.begin(), body.end(), ';');
            if ((body.find("processEvents") != std::string::npos ||
                 body.find("waitForReadyRead") != std::string::npos) &&
                statements <= (loop[2] == "for" ? 4 : 2))
                report(index, "a loop that waits by itself");
        }
    }
    for (auto call = waitCall.Matches(text); call != std::sregex_iterator(); ++call) {
        const size_t open = static_cast<size_t>(call->position(0) + call->length(0)) - 1;
        const std::vector<std::string> arguments = ArgumentsAt(text, open);
        const std::string name = (*call)[1];
        // The bound is the last argument: of a call that takes more than one, or of Qt's and the standard
        // library's waits, which take the bound alone (a test's own waitForSamples(3000) takes a count).
        static const std::regex boundAlone(
            R"(waitFor(Finished|Started|ReadyRead|BytesWritten|(Dis|New)?Connect\w*)|wait_for|wait_until)");
        const bool boundLast = arguments.size() > 1 || std::regex_match(name, boundAlone);
        long long ms = boundLast ? MillisecondsOf(arguments.back()) : -1;
        // Qt's window waits bound themselves at 5 s when given nothing.
        if (name.starts_with("qWaitForWindow") && arguments.size() == 1) ms = 5000;
        if (ms > 0 && ms < qortest::kWaitFloorMs)
            report(lineAt(static_cast<size_t>(call->position(0))), "a bound below the floor");
    }
    return found;
}

TEST(TestWaitScan, EveryWaitGoesThroughTheHelperWithABoundAboveTheFloor) {
    std::string found;
    size_t files = 0;
    std::vector<std::pair<std::string, const std::string*>> sources;  // name (under tests/), text
    std::vector<std::string> bounded;                                 // the tests' own functions that wait
    for (const qortest::TScannedSource* source : qortest::ScannedSourcesIn({"tests"})) {
        const std::string name = source->Relative.substr(std::string("tests/").size());
        if (name.starts_with("main/WaitFor.") || name == "model/TestWaitScanTest.cpp")
            continue;  // the helper, the scan
        ++files;
        sources.emplace_back(name, &source->Text());
        for (const std::string& function : BoundedFunctions(source->Text())) bounded.push_back(function);
    }
    std::sort(bounded.begin(), bounded.end());
    bounded.erase(std::unique(bounded.begin(), bounded.end()), bounded.end());
    const qortest::TScanPattern waitCall = WaitCalls(bounded);
    for (const auto& [name, source] : sources)
        for (const Finding& finding : ScanSource(*source, waitCall))
            found += name + ":" + std::to_string(finding.Line) + ": " + finding.Why + "\n";
    EXPECT_GT(files, 200u) << "the scan found the tests";
    EXPECT_TRUE(found.empty()) << "waits around the helper (tests/main/WaitFor.h), or with a bound below "
                               << qortest::kWaitFloorMs << " ms:\n"
                               << found;
}

// The scan finds the waits it is made for, and lets the helper's own waits and marked pauses be.
TEST(TestWaitScan, FindsTheWaitsItIsMadeFor) {
    const char* const caught[] = {
        "    std::this_thread::sleep_for(std::chrono::milliseconds(200));\n",
        "    QTest::qWait(100);\n",
        "    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 2000));\n",
        "    const QDeadlineTimer deadline(5000);\n",
        "    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);\n",
        "    using Clock = std::chrono::steady_clock;\n",
        "    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);\n",
        "    for (int k = 0; k < 100 && !done; ++k)\n        QCoreApplication::processEvents();\n",
        "    while (!done) {\n        QCoreApplication::processEvents();\n    }\n",
        "    EXPECT_TRUE(qortest::WaitFor([&] { return done; }, 3500));\n",
        "    EXPECT_TRUE(qortest::WaitFor(\n        [&] { return f(a, b); },\n        2'000));\n",
        "    ASSERT_TRUE(process.waitForFinished(5000));\n",
        "    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));\n",
        "    bool runUntil(const std::function<bool()>& condition, int timeoutMs = 15000) {\n",
        "constexpr int kDataTimeoutMs = 20000;\n",
    };
    for (const char* source : caught) EXPECT_EQ(ScanSource(source).size(), 1u) << source;
    // A function of the tests that takes a bound last is found, and a call that gives it too little is
    // caught.
    const std::string simulator =
        "    bool Start(const std::string& folder, QStringList arguments, int readyTimeoutMs = kWaitBoundMs) "
        "{\n";
    ASSERT_EQ(BoundedFunctions(simulator), std::vector<std::string>{"Start"});
    const qortest::TScanPattern withStart = WaitCalls({"Start"});
    EXPECT_EQ(ScanSource("    ASSERT_TRUE(simulator_.Start(folder, arguments, 10000));\n", withStart).size(),
              1u);
    EXPECT_TRUE(ScanSource("    ASSERT_TRUE(simulator_.Start(folder, arguments));\n", withStart).empty());
    EXPECT_TRUE(ScanSource("    copy.Start();\n", withStart).empty());
    const char* const passed[] = {
        "    EXPECT_TRUE(qortest::WaitFor([&] { return done; }));\n",
        "    EXPECT_TRUE(qortest::WaitFor([&] { return done; }, 120000));\n",
        "    simulator.WaitForOutput(\"\\n\", 0);\n",
        "    waitForSamples(3000);\n",
        "    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, qortest::kWaitFloorMs));\n",
        "    for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();\n",
        "    for (const auto& w : windows) QCoreApplication::processEvents();\n",
        "    EXPECT_TRUE(qortest::HoldsFor([&] { return !done; }, 500));\n",
        "    // own wait: the worker is made slow on purpose\n    std::this_thread::sleep_for(1ms);\n",
        "    std::this_thread::sleep_for(1ms);  // own wait: the stamps must differ\n",
        "    // a comment that says sleep_for(100) and QTest::qWait(5)\n",
        "    const char* text = \"while (x) processEvents();\";\n",
    };
    for (const char* source : passed) EXPECT_TRUE(ScanSource(source).empty()) << source;
}

}  // namespace
