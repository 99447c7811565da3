// reader.cpp: tokenizer, parser and interpretation of the problem files of dizida-lift.
// The parser is a loop over tokens with no recursion, so that no input can exhaust the
// stack; every error names the first token that does not fit and what was expected there.
#include "reader.h"

#include <algorithm>
#include <utility>

namespace dzlift {

namespace {

enum class Tok { End, Name, Number, Assign, Semi, LBracket, RBracket, Comma, Plus, Minus, Star, Caret, Bad };

struct Token {
    Tok kind = Tok::End;
    Pos pos;
    std::string text;
};

// A printable description of a token for messages.
std::string describe(const Token &t) {
    switch (t.kind) {
    case Tok::End: return "end of input";
    case Tok::Number:
        if (t.text.size() > 24) return "the number '" + t.text.substr(0, 20) + "...'";
        return "the number '" + t.text + "'";
    case Tok::Name:
        if (t.text.size() > 24) return "'" + t.text.substr(0, 20) + "...'";
        return "'" + t.text + "'";
    default: return "'" + t.text + "'";
    }
}

std::string describe_char(unsigned char ch) {
    static const char hex[] = "0123456789abcdef";
    if (ch >= 0x21 && ch < 0x7f) return std::string("'") + (char)ch + "'";
    std::string s = "the byte 0x";
    s += hex[ch >> 4];
    s += hex[ch & 15];
    return s;
}

class Lexer {
  public:
    // A byte-order mark at the very start is passed over.
    explicit Lexer(const std::string &text) : s_(text) {
        if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) i_ = 3;
    }

    // The next token; a character that starts no token gives Tok::Bad.
    Token next() {
        skip_space();
        Token t;
        t.pos = here();
        if (i_ >= s_.size()) return t;
        unsigned char ch = (unsigned char)s_[i_];
        if (is_digit(ch)) {
            size_t b = i_;
            while (i_ < s_.size() && is_digit((unsigned char)s_[i_])) advance();
            t.kind = Tok::Number;
            t.text = s_.substr(b, i_ - b);
            return t;
        }
        if (is_alpha(ch)) {
            size_t b = i_;
            while (i_ < s_.size() && (is_alpha((unsigned char)s_[i_]) || is_digit((unsigned char)s_[i_])))
                advance();
            t.kind = Tok::Name;
            t.text = s_.substr(b, i_ - b);
            return t;
        }
        if (ch == ':' && i_ + 1 < s_.size() && s_[i_ + 1] == '=') {
            advance();
            advance();
            t.kind = Tok::Assign;
            t.text = ":=";
            return t;
        }
        Tok k = Tok::Bad;
        switch (ch) {
        case ';': k = Tok::Semi; break;
        case '[': k = Tok::LBracket; break;
        case ']': k = Tok::RBracket; break;
        case ',': k = Tok::Comma; break;
        case '+': k = Tok::Plus; break;
        case '-': k = Tok::Minus; break;
        case '*': k = Tok::Star; break;
        case '^': k = Tok::Caret; break;
        default: break;
        }
        t.kind = k;
        t.text = k == Tok::Bad ? describe_char(ch) : std::string(1, (char)ch);
        if (k == Tok::Bad && ch == ':') t.text = "':' (not followed by '=')";
        advance();
        return t;
    }

    Pos here() const { return Pos{line_, col_}; }

  private:
    static bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
    static bool is_alpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

    void advance() {
        if (s_[i_] == '\n') {
            ++line_;
            col_ = 1;
        } else {
            ++col_;
        }
        ++i_;
    }

    void skip_space() {
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                advance();
            } else if (c == '#') {
                while (i_ < s_.size() && s_[i_] != '\n') advance();
            } else {
                break;
            }
        }
    }

    const std::string &s_;
    size_t i_ = 0;
    int line_ = 1;
    int col_ = 1;
};

class Parser {
  public:
    Parser(const std::string &text, Diagnostic &err) : lex_(text), err_(err) { tok_ = lex_.next(); }

    bool document(Document &doc) {
        while (tok_.kind != Tok::End) {
            Statement st;
            if (!statement(st)) return false;
            doc.statements.push_back(std::move(st));
        }
        doc.end = tok_.pos;
        return true;
    }

  private:
    void shift() { tok_ = lex_.next(); }

    bool fail(const std::string &expected) {
        err_.pos = tok_.pos;
        err_.status = 2;
        if (tok_.kind == Tok::Bad)
            err_.message = "unexpected character " + tok_.text + "; expected " + expected;
        else
            err_.message = "expected " + expected + ", found " + describe(tok_);
        return false;
    }

    bool fail_at(Pos pos, const std::string &msg) {
        err_.pos = pos;
        err_.status = 2;
        err_.message = msg;
        return false;
    }

    // Counts one more part of the input; false (with a status-3 diagnostic) past the limit.
    bool count_part() {
        if (++parts_ <= kMaxParts) return true;
        err_.pos = tok_.pos;
        err_.status = 3;
        err_.message = "the input is too large: more than " + std::to_string(kMaxParts) +
                       " statements, terms and integers";
        return false;
    }

    bool statement(Statement &st) {
        if (tok_.kind != Tok::Name) return fail("a statement 'name := value;'");
        if (!count_part()) return false;
        st.pos = tok_.pos;
        st.name = tok_.text;
        shift();
        if (tok_.kind != Tok::Assign) return fail("':=' after '" + st.name + "'");
        shift();
        st.value_pos = tok_.pos;
        if (tok_.kind == Tok::LBracket) {
            st.is_list = true;
            shift();
            if (tok_.kind == Tok::RBracket) {
                shift();
            } else {
                for (;;) {
                    Expr e;
                    if (!expr(e, true)) return false;
                    st.items.push_back(std::move(e));
                    if (tok_.kind == Tok::Comma) {
                        shift();
                        continue;
                    }
                    if (tok_.kind == Tok::RBracket) {
                        shift();
                        break;
                    }
                    return fail("'*', '+', '-', ',' or ']'");
                }
            }
            if (tok_.kind != Tok::Semi) return fail("';' after the list given to '" + st.name + "'");
        } else {
            Expr e;
            if (!expr(e, false)) return false;
            st.items.push_back(std::move(e));
            if (tok_.kind != Tok::Semi) return fail("'*', '+', '-' or ';'");
        }
        shift();
        return true;
    }

    bool expr(Expr &e, bool in_list) {
        e.pos = tok_.pos;
        bool negative = false;
        bool first = true;
        for (;;) {
            Pos sign_pos = tok_.pos;
            bool signed_term = false;
            if (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
                negative = tok_.kind == Tok::Minus;
                signed_term = true;
                shift();
            } else if (!first) {
                return true;
            }
            if (!count_part()) return false;
            Term t;
            t.pos = signed_term ? sign_pos : tok_.pos;
            t.negative = negative;
            if (!term(t, in_list)) return false;
            e.terms.push_back(std::move(t));
            first = false;
            negative = false;
            if (tok_.kind != Tok::Plus && tok_.kind != Tok::Minus) return true;
        }
    }

    bool term(Term &t, bool in_list) {
        (void)in_list;
        for (;;) {
            if (tok_.kind == Tok::Number) {
                if (!count_part()) return false;
                t.numbers.push_back(tok_.text);
                shift();
            } else if (tok_.kind == Tok::Name && (tok_.text == "x" || tok_.text == "y")) {
                bool is_x = tok_.text == "x";
                shift();
                int64_t e = 1;
                if (tok_.kind == Tok::Caret) {
                    shift();
                    if (tok_.kind != Tok::Number) return fail("an exponent (a non-negative integer) after '^'");
                    Pos epos = tok_.pos;
                    e = 0;
                    for (char c : tok_.text) {
                        e = e * 10 + (c - '0');
                        if (e > kMaxExponent)
                            return fail_at(epos, "exponent too large (at most " + std::to_string(kMaxExponent) + ")");
                    }
                    shift();
                }
                int64_t &acc = is_x ? t.ex : t.ey;
                acc += e;
                if (acc > kMaxExponent)
                    return fail_at(t.pos, "exponent too large (at most " + std::to_string(kMaxExponent) + ")");
            } else {
                return fail("a number, x or y");
            }
            if (tok_.kind != Tok::Star) return true;
            shift();
        }
    }

    Lexer lex_;
    Diagnostic &err_;
    Token tok_;
    int64_t parts_ = 0;
};

bool fail_at(Diagnostic &err, Pos pos, int status, std::string msg) {
    err.pos = pos;
    err.status = status;
    err.message = std::move(msg);
    return false;
}

std::string at_text(Pos p) { return "line " + std::to_string(p.line) + ", column " + std::to_string(p.col); }

// The value of a statement that must be a single integer, possibly signed. Returns false
// (with a status-2 diagnostic) when it has another shape.
bool plain_integer(const Statement &st, bool &negative, std::string &digits, Diagnostic &err) {
    const std::string what = "an integer for " + st.name;
    if (st.is_list) return fail_at(err, st.value_pos, 2, "expected " + what + ", found a list");
    const Expr &e = st.items[0];
    if (e.terms.size() != 1) return fail_at(err, e.terms[1].pos, 2, "expected " + what + ", found a sum of terms");
    const Term &t = e.terms[0];
    if (t.ex != 0 || t.ey != 0 || t.numbers.size() != 1)
        return fail_at(err, t.pos, 2, "expected " + what + ", found a term with x, y or a product");
    negative = t.negative;
    digits = t.numbers[0];
    return true;
}

// Strips leading zeros, keeping one digit.
std::string strip_zeros(const std::string &d) {
    size_t k = 0;
    while (k + 1 < d.size() && d[k] == '0') ++k;
    return d.substr(k);
}

// True when the digit string is at most limit; the value is put in v.
bool digits_fit(const std::string &d, uint64_t limit, uint64_t &v) {
    std::string s = strip_zeros(d);
    if (s.size() > 20) return false;
    unsigned __int128 acc = 0;
    for (char c : s) acc = acc * 10 + (unsigned)(c - '0');
    if (acc > limit) return false;
    v = (uint64_t)acc;
    return true;
}

int64_t term_coefficient(const Term &t, int64_t p) {
    uint64_t c = 1 % (uint64_t)p;
    for (const std::string &d : t.numbers)
        c = (uint64_t)((unsigned __int128)c * (uint64_t)digits_mod(d, p) % (uint64_t)p);
    if (t.negative && c != 0) c = (uint64_t)p - c;
    return (int64_t)c;
}

struct Mono {
    int64_t ex, ey, c;
};

// Reduces the terms of e modulo p and adds equal monomials. Returns the non-zero monomials
// sorted by (ey, ex), or false when y appears and allow_y is off or the result is too big.
// budget is the number of dense coefficients still allowed for the whole input; what this
// polynomial takes is subtracted.
bool to_bivar(const Expr &e, int64_t p, bool allow_y, const std::string &what, Bivar &out, int64_t &budget,
              Diagnostic &err) {
    std::vector<Mono> ms;
    ms.reserve(e.terms.size());
    for (const Term &t : e.terms) {
        if (!allow_y && t.ey != 0)
            return fail_at(err, t.pos, 2, "expected a polynomial in x for " + what + ", found a term with y");
        ms.push_back(Mono{t.ex, t.ey, term_coefficient(t, p)});
    }
    std::sort(ms.begin(), ms.end(),
              [](const Mono &a, const Mono &b) { return a.ey != b.ey ? a.ey < b.ey : a.ex < b.ex; });
    std::vector<Mono> merged;
    for (const Mono &m : ms) {
        if (!merged.empty() && merged.back().ex == m.ex && merged.back().ey == m.ey) {
            uint64_t s = (uint64_t)merged.back().c + (uint64_t)m.c;
            if (s >= (uint64_t)p) s -= (uint64_t)p;
            merged.back().c = (int64_t)s;
        } else {
            merged.push_back(m);
        }
    }
    int64_t dx = -1, dy = -1;
    for (const Mono &m : merged)
        if (m.c != 0) {
            dx = std::max(dx, m.ex);
            dy = std::max(dy, m.ey);
        }
    out = Bivar();
    if (dx < 0) return true;
    if ((dx + 1) * (dy + 1) > kMaxDenseWords)
        return fail_at(err, e.pos, 3,
                       what + " is too large: degree " + std::to_string(dx) + " in x and " + std::to_string(dy) +
                           " in y make more than " + std::to_string(kMaxDenseWords) + " coefficients");
    if ((dx + 1) * (dy + 1) > budget)
        return fail_at(err, e.pos, 3,
                       "the input is too large: with " + what + " its polynomials take more than " +
                           std::to_string(kMaxTotalDenseWords) + " coefficients together");
    budget -= (dx + 1) * (dy + 1);
    out.dx = (int)dx;
    out.dy = (int)dy;
    out.c.assign((size_t)((dx + 1) * (dy + 1)), 0);
    for (const Mono &m : merged)
        if (m.c != 0) out.c[(size_t)(m.ey * (dx + 1) + m.ex)] = m.c;
    return true;
}

} // namespace

int64_t digits_mod(const std::string &digits, int64_t p) {
    // 18 digits at a time: r < p < 2^63 and r*10^18 + chunk < 2^123.
    unsigned __int128 r = 0;
    size_t i = 0;
    while (i < digits.size()) {
        uint64_t chunk = 0, scale = 1;
        for (int k = 0; k < 18 && i < digits.size(); ++k, ++i) {
            chunk = chunk * 10 + (uint64_t)(digits[i] - '0');
            scale *= 10;
        }
        r = (r * scale + chunk) % (uint64_t)p;
    }
    return (int64_t)r;
}

bool parse_document(const std::string &text, Document &doc, Diagnostic &err) {
    doc = Document();
    Parser ps(text, err);
    return ps.document(doc);
}

bool interpret(const Document &doc, ProblemText &out, Diagnostic &err) {
    out = ProblemText();
    static const char *const names[] = {"p", "alpha", "A", "F", "factors"};
    const Statement *found[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    for (const Statement &st : doc.statements) {
        int k = -1;
        for (int i = 0; i < 5; ++i)
            if (st.name == names[i]) k = i;
        if (k < 0) {
            std::string shown = st.name.size() > 24 ? st.name.substr(0, 20) + "..." : st.name;
            return fail_at(err, st.pos, 2, "unknown name '" + shown + "' (expected p, alpha, A, F or factors)");
        }
        if (found[k])
            return fail_at(err, st.pos, 2,
                           "'" + st.name + "' is given twice (first at " + at_text(found[k]->pos) + ")");
        found[k] = &st;
    }
    // The statements are taken in the order p, alpha, A, F (everything is reduced modulo p),
    // and a missing one is reported when its turn comes.
    auto missing = [&](int k) {
        return fail_at(err, doc.end, 2,
                       std::string("expected a statement '") + names[k] + " := ...;' (" + names[k] + " is not given)");
    };
    if (!found[0]) return missing(0);
    // p first: everything else is reduced modulo p.
    const Statement &sp = *found[0];
    bool neg = false;
    std::string digits;
    if (!plain_integer(sp, neg, digits, err)) return false;
    uint64_t pv = 0;
    const char *range = "p must be a prime with 2 <= p < 2^63";
    if (neg || !digits_fit(digits, (uint64_t)INT64_MAX, pv) || pv < 2)
        return fail_at(err, sp.value_pos, 3, std::string(range) + ", found " + (neg ? "-" : "") +
                                                 (digits.size() > 24 ? digits.substr(0, 20) + "..." : digits));
    out.p = (int64_t)pv;

    if (!found[1]) return missing(1);
    const Statement &sa = *found[1];
    if (!plain_integer(sa, neg, digits, err)) return false;
    uint64_t av = 0;
    if (neg || !digits_fit(digits, (uint64_t)out.p - 1, av))
        return fail_at(err, sa.value_pos, 3,
                       "alpha must be a residue modulo p (0 <= alpha < " + std::to_string(out.p) + "), found " +
                           (neg ? "-" : "") + (digits.size() > 24 ? digits.substr(0, 20) + "..." : digits));
    out.alpha = (int64_t)av;

    int64_t budget = kMaxTotalDenseWords;
    if (!found[2]) return missing(2);
    const Statement &sA = *found[2];
    if (sA.is_list) return fail_at(err, sA.value_pos, 2, "expected a polynomial in x and y for A, found a list");
    if (!to_bivar(sA.items[0], out.p, true, "A", out.A, budget, err)) return false;

    if (!found[3]) return missing(3);
    const Statement &sF = *found[3];
    if (!sF.is_list)
        return fail_at(err, sF.value_pos, 2, "expected a list [f1, f2, ...] of polynomials in x for F");
    if (sF.items.empty()) return fail_at(err, sF.value_pos, 2, "expected at least one image in the list F");
    for (size_t j = 0; j < sF.items.size(); ++j) {
        Bivar b;
        std::string what = "image " + std::to_string(j + 1) + " of F";
        if (!to_bivar(sF.items[j], out.p, false, what, b, budget, err)) return false;
        Poly f;
        if (!b.zero()) f.assign(b.c.begin(), b.c.begin() + (b.dx + 1));
        out.F.push_back(std::move(f));
        out.F_pos.push_back(sF.items[j].pos);
    }

    if (const Statement *sf = found[4]) {
        if (!sf->is_list)
            return fail_at(err, sf->value_pos, 2, "expected a list [f1, f2, ...] of polynomials for factors");
        out.has_factors = true;
        for (size_t j = 0; j < sf->items.size(); ++j) {
            Bivar b;
            if (!to_bivar(sf->items[j], out.p, true, "factor " + std::to_string(j + 1), b, budget, err)) return false;
            out.factors.push_back(std::move(b));
        }
    }
    return true;
}

bool read_problem(const std::string &text, ProblemText &out, Diagnostic &err) {
    Document doc;
    if (!parse_document(text, doc, err)) return false;
    return interpret(doc, out, err);
}

} // namespace dzlift
