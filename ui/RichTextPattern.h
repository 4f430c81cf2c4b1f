#pragma once
// A PCRE2 pattern for label markup: compiled once (dot matches line breaks, UTF-8, JIT when
// the library has it) and matched under a match limit, so text from other players cannot make
// a label take unbounded time. Offsets come back in code points, as text layout counts them.
#include <string>
#include <string_view>
#include <vector>

namespace UIExpand {

class RichTextPattern {
public:
    struct Group {
        int index = -1;   // code points before the group; -1 when it did not take part
        int length = 0;   // code points in it
        std::string text;
    };
    struct Match {
        int index = 0;
        int length = 0;
        std::vector<Group> groups;  // groups[0] is the whole match
    };

    explicit RichTextPattern(std::string_view pattern);
    ~RichTextPattern();
    RichTextPattern(const RichTextPattern&) = delete;
    RichTextPattern& operator=(const RichTextPattern&) = delete;

    // Every match in order. `subject` must be valid UTF-8 (see Sanitize). When the match limit
    // is reached the matches found so far are returned and *limited is set.
    std::vector<Match> Matches(std::string_view subject, bool* limited = nullptr) const;
    bool jit() const noexcept { return jit_; }

    // The text with every invalid UTF-8 byte replaced by U+FFFD (what layout shows for it).
    static std::string Sanitize(std::string_view text, bool* changed = nullptr);

    static constexpr unsigned kMatchLimit = 200000;

private:
    void* code_ = nullptr;     // pcre2_code_8
    void* context_ = nullptr;  // pcre2_match_context_8
    bool jit_ = false;
};

}  // namespace UIExpand
