/*
 * Compiles a PCRE2 pattern once and collects its matches with positions in code points. The
 * constructor builds the compiled code and a match context carrying the limit; Matches reuses both
 * on each call, with match data of its own. PCRE2 reports byte offsets, so Matches translates them
 * while it walks the subject from one match to the next.
 */
#include "ui/RichTextPattern.h"

// Must stand before the include: pcre2.h uses it to map its plain names to the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>

#include "engine/ui/Utf8.h"

namespace UIExpand {

RichTextPattern::RichTextPattern(std::string_view pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     PCRE2_DOTALL | PCRE2_UTF, &error, &offset, nullptr);
    // Throwing here leaks nothing, since code is null and no context exists yet.
    if (!code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw std::invalid_argument("pattern does not compile at " + std::to_string(offset) + ": " +
                                    reinterpret_cast<const char*>(message));
    }
    // A failed JIT compile is no error: pcre2_match then interprets the pattern.
    jit_ = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context, kMatchLimit);
    code_ = code;
    context_ = context;
}

RichTextPattern::~RichTextPattern() {
    pcre2_match_context_free(static_cast<pcre2_match_context*>(context_));
    pcre2_code_free(static_cast<pcre2_code*>(code_));
}

std::string RichTextPattern::Sanitize(std::string_view text, bool* changed) {
    bool invalid = false;
    const std::u32string cps = engine::DecodeUtf8(text, &invalid);
    if (changed) *changed = invalid;
    return invalid ? engine::EncodeUtf8(cps) : std::string(text);
}

std::vector<RichTextPattern::Match> RichTextPattern::Matches(std::string_view subject, bool* limited) const {
    std::vector<Match> out;
    if (limited) *limited = false;
    auto* code = static_cast<pcre2_code*>(code_);
    auto* context = static_cast<pcre2_match_context*>(context_);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    const auto* s = reinterpret_cast<PCRE2_SPTR>(subject.data());
    // Byte offsets turn into code points incrementally: matches come in order.
    std::size_t countedBytes = 0, countedPoints = 0;
    // Counts only the bytes since the last call, so the offsets passed in must not go backwards.
    // In "é[" the bracket is at byte 2 but code point 1.
    auto points = [&](std::size_t byte) {
        countedPoints += engine::CodePointsBefore(subject.substr(countedBytes), byte - countedBytes);
        countedBytes = byte;
        return countedPoints;
    };
    PCRE2_SIZE start = 0;
    while (start <= subject.size()) {
        const int rc = pcre2_match(code, s, subject.size(), start, 0, data, context);
        if (rc == PCRE2_ERROR_NOMATCH) break;
        // Any other negative code, such as a reached match limit, ends the search but keeps the
        // matches already in out.
        if (rc < 0) {
            if (limited) *limited = true;
            break;
        }
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
        Match m;
        m.index = static_cast<int>(points(ov[0]));
        const int groups = static_cast<int>(pcre2_get_ovector_count(data));
        for (int g = 0; g < groups; ++g) {
            Group grp;
            // rc is one more than the highest group that took part. Groups beyond it, or unset
            // below it, are still pushed with index -1, so a group's number stays its index in the
            // vector.
            if (g < rc && ov[2 * g] != PCRE2_UNSET) {
                const std::size_t b0 = ov[2 * g], b1 = ov[2 * g + 1];
                grp.text.assign(subject.substr(b0, b1 - b0));
                grp.index = m.index + static_cast<int>(engine::CodePointsBefore(subject.substr(ov[0]), b0 - ov[0]));
                grp.length = static_cast<int>(engine::CodePointsBefore(subject.substr(b0), b1 - b0));
            }
            m.groups.push_back(std::move(grp));
        }
        m.length = m.groups[0].length;
        out.push_back(std::move(m));
        // An empty match moves on by one code point so the search ends.
        if (ov[1] == ov[0]) {
            if (ov[1] >= subject.size()) break;
            // In UTF mode a search must not start inside a character. After an empty match before
            // "é" (C3 A9), A9 is a continuation byte and is stepped over.
            std::size_t next = ov[1] + 1;
            while (next < subject.size() && (static_cast<unsigned char>(subject[next]) & 0xC0) == 0x80) ++next;
            start = next;
        } else {
            start = ov[1];
        }
    }
    pcre2_match_data_free(data);
    return out;
}

}  // namespace UIExpand
