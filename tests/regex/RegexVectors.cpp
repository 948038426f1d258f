// regex-vectors FILE...: runs regex vector files (one JSON case per line) against the engine, prints
// each failing case with its line number and what differed, and ends with "N passed, N failed".

#include "JsonUtf16.h"
#include "regex/RegExpr.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using lumen::regex::RegExprEngine;
using lumen::regex::RegExprError;
using lumen::regex::RegExprValue;
using lumen::regex::toUtf8;
using lumen::regex::testing::protectLoneSurrogates;
using lumen::regex::testing::toUtf16;
using nlohmann::json;

namespace {

// A string, or an array of strings and {"repeat": s, "count": n} parts joined in order.
std::u16string textField(const json& v) {
    // Repeat parts let a case describe long texts without spelling them out; a count of zero or
    // less adds nothing.
    if (v.is_string())
        return toUtf16(v.get<std::string>());
    std::u16string out;
    for (const json& part : v) {
        if (part.is_string()) {
            out += toUtf16(part.get<std::string>());
        } else {
            const std::u16string unit = toUtf16(part.at("repeat").get<std::string>());
            for (int64_t i = 0; i < part.at("count").get<int64_t>(); ++i)
                out += unit;
        }
    }
    return out;
}

std::string quoted(const std::u16string& s) {
    // Dumped as a JSON string so that control characters and quotes print escaped.
    return json(toUtf8(s)).dump();
}

std::string describe(const RegExprValue& v) {
    if (v.isEmpty())
        return "null";
    if (v.isInteger())
        return std::to_string(v.asInteger());
    return quoted(v.asText());
}

std::string describe(const RegExprError& e) {
    return "error " + std::to_string(e.number()) + " " + quoted(e.description());
}

// Checks one parsed case against the engine it was given. run sets the engine up, makes the main
// call, then compares each expectation the case names, collecting the differences in problems_.
class CaseChecker {
public:
    explicit CaseChecker(RegExprEngine& engine) : engine_(engine) {}

    // Runs one case; returns what differed (empty when it passed).
    std::vector<std::string> run(const json& c) {
        problems_.clear();
        // Calls listed under before run first on the same engine, so a case can test state left by
        // earlier calls.
        const json before = c.value("before", json::array());
        for (const json& call : before) {
            try {
                engine_.RegExpr(textField(call.at("text")), textField(call.at("pattern")),
                                call.value("options", 0));
            } catch (const RegExprError&) {
                // the calls before a case only set the engine up
            }
        }
        const std::u16string text = textField(c.at("text"));
        const std::u16string pattern = textField(c.at("pattern"));
        checkCall(c, text, pattern);
        // RegExprIndex with type -3 is checked under the name match. The remaining checks run
        // after the main call in a fixed order, with RegExprCheck last.
        if (c.contains("match"))
            checkIndex("match", -3, c["match"]);
        const json results = c.value("results", json::object());
        for (const auto& [key, expected] : results.items())
            checkResult(key, expected);
        const json indexes = c.value("index", json::object());
        for (const auto& [key, expected] : indexes.items())
            checkIndex("index " + key, std::stoi(key), expected);
        if (c.contains("check") || c.contains("check_error"))
            checkValidation(c, text, pattern);
        return problems_;
    }

private:
    void differ(std::string what) { problems_.push_back(std::move(what)); }

    void checkCall(const json& c, const std::u16string& text, const std::u16string& pattern) {
        try {
            // found true expects -1 from RegExpr, and found false expects 0.
            const int16_t found = engine_.RegExpr(text, pattern, c.value("options", 0));
            if (c.contains("error"))
                differ("expected error " + c["error"].dump() + ", RegExpr returned " + std::to_string(found));
            if (c.contains("found") && found != (c["found"].get<bool>() ? -1 : 0))
                differ("found: expected " + c["found"].dump() + ", got " + std::to_string(found));
        } catch (const RegExprError& e) {
            if (c.contains("found"))
                differ("found: expected " + c["found"].dump() + ", got " + describe(e));
            if (c.contains("error"))
                checkError("RegExpr", c, e);
        }
    }

    // `expected` holds "error" and optionally "message".
    void checkError(const std::string& what, const json& expected, const RegExprError& e) {
        // Messages are compared in UTF-16 against the engine's description.
        if (e.number() != expected["error"].get<int>())
            differ(what + ": expected error " + expected["error"].dump() + ", got " + describe(e));
        if (expected.contains("message") &&
            toUtf16(expected["message"].get<std::string>()) != e.description())
            differ(what + ": expected message " + expected["message"].dump() + ", got " +
                   quoted(e.description()));
    }

    void checkResult(const std::string& key, const json& expected) {
        const std::string what = "result " + key;
        try {
            const RegExprValue got = engine_.RegExprResult(std::stoi(key));
            std::optional<RegExprValue> want;
            // null expects the empty value, a string a text value and an integer an int16 value.
            // Any other JSON kind leaves want empty and is reported as a difference.
            if (expected.is_null()) {
                want = RegExprValue();
            } else if (expected.is_string()) {
                want = RegExprValue::text(toUtf16(expected.get<std::string>()));
            } else if (expected.is_number_integer()) {
                want = RegExprValue::integer(static_cast<int16_t>(expected.get<int>()));
            }
            if (!want || got != *want)
                differ(what + ": expected " + expected.dump() + ", got " + describe(got));
        } catch (const RegExprError& e) {
            // An expected object holding error means the call should raise.
            if (expected.is_object() && expected.contains("error"))
                checkError(what, expected, e);
            else
                differ(what + ": expected " + expected.dump() + ", got " + describe(e));
        }
    }

    void checkIndex(const std::string& what, int32_t type, const json& expected) {
        try {
            int32_t start = 0;
            int32_t length = 0;
            engine_.RegExprIndex(type, start, length);
            // The expectation must be a two-element [start, length] array.
            if (!expected.is_array() || expected.size() != 2 || expected[0] != start || expected[1] != length)
                differ(what + ": expected " + expected.dump() + ", got [" + std::to_string(start) + ", " +
                       std::to_string(length) + "]");
        } catch (const RegExprError& e) {
            if (expected.is_object() && expected.contains("error"))
                checkError(what, expected, e);
            else
                differ(what + ": expected " + expected.dump() + ", got " + describe(e));
        }
    }

    void checkValidation(const json& c, const std::u16string& text, const std::u16string& pattern) {
        try {
            const bool ok = engine_.RegExprCheck(text, pattern);
            // When check_error is named, any return without a raise is a difference.
            if (c.contains("check_error"))
                differ("check: expected error " + c["check_error"].dump() + ", got " +
                       (ok ? "true" : "false"));
            else if (ok != c["check"].get<bool>())
                differ("check: expected " + c["check"].dump() + ", got " + (ok ? "true" : "false"));
        } catch (const RegExprError& e) {
            // A raise passes only when check_error names exactly its number.
            if (!c.contains("check_error") || c["check_error"].get<int>() != e.number())
                differ("check: expected " +
                       (c.contains("check_error") ? "error " + c["check_error"].dump() : c["check"].dump()) +
                       ", got " + describe(e));
        }
    }

    RegExprEngine& engine_;
    std::vector<std::string> problems_;
};

} // namespace

// Exits with 2 on a usage error, 1 when any case or file failed, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: regex-vectors FILE...\n";
        return 2;
    }
    int passed = 0;
    int failed = 0;
    for (int f = 1; f < argc; ++f) {
        std::ifstream in(argv[f]);
        // An unreadable file counts as one failure, and the run goes on with the next file.
        if (!in) {
            std::cout << argv[f] << ": cannot be read\n";
            ++failed;
            continue;
        }
        std::string line;
        int lineNumber = 0;
        while (std::getline(in, line)) {
            ++lineNumber;
            const size_t first = line.find_first_not_of(" \t\r");
            // Blank lines and lines whose first non-blank character is # are not cases.
            if (first == std::string::npos || line[first] == '#')
                continue;
            std::vector<std::string> problems;
            try {
                RegExprEngine engine; // every case starts from a fresh engine
                // Lone surrogate escapes are rewritten before parsing, since the JSON parser would
                // refuse them. Parse errors, missing keys and bad numbers all surface as
                // exceptions caught below.
                problems = CaseChecker(engine).run(json::parse(protectLoneSurrogates(line)));
            } catch (const std::exception& e) {
                // Such a line counts as failed, with the exception's text as its one problem.
                problems.push_back(std::string("malformed case: ") + e.what());
            }
            if (problems.empty()) {
                ++passed;
                continue;
            }
            ++failed;
            for (const std::string& p : problems)
                std::cout << argv[f] << ":" << lineNumber << ": " << p << "\n";
        }
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}
