// reader.cpp: tokenizer, parser and interpretation of the problem files of dizida-lift.
// The parser is a loop over tokens with no recursion, so that no input can exhaust the
// stack; every error names the first token that does not fit and what was expected there.
#include "reader.h"

#include <algorithm>
#include <utility>

namespace dzlift {

void trim(Bivar &b) {
    int dx = -1, dy = -1;
    for (int j = 0; j <= b.dy; ++j)
        for (int i = 0; i <= b.dx; ++i)
            if (b.at(i, j) != 0) {
                dx = std::max(dx, i);
                dy = std::max(dy, j);
            }
    if (dx == b.dx && dy == b.dy) return;
    Bivar t;
    if (dx >= 0) {
        t.dx = dx;
        t.dy = dy;
        t.c.assign((size_t)(dx + 1) * (size_t)(dy + 1), 0);
        for (int j = 0; j <= dy; ++j)
            for (int i = 0; i <= dx; ++i) t.c[(size_t)j * (size_t)(dx + 1) + (size_t)i] = b.at(i, j);
    }
    b = std::move(t);
}

namespace {

enum class Tok { End, Name, Number, Assign, Semi, LBracket, RBracket, LParen, RParen, Comma, Plus, Minus, Star, Caret, Bad };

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

// A character that starts no token, for "unexpected character ...": printable ones quoted,
// others by their byte value (a byte of 0x80 or above starts or continues a character
// outside ASCII, which the syntax never uses).
std::string describe_char(unsigned char ch) {
    static const char hex[] = "0123456789abcdef";
    if (ch >= 0x21 && ch < 0x7f) return std::string("'") + (char)ch + "'";
    std::string s = "0x";
    s += hex[ch >> 4];
    s += hex[ch & 15];
    if (ch >= 0x80) return "(byte " + s + ", outside ASCII)";
    return "(byte " + s + ", a control character)";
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
        const size_t b = i_;
        if (is_digit(ch)) {
            while (i_ < s_.size() && is_digit((unsigned char)s_[i_])) advance();
            return spanning(t, Tok::Number, b);
        }
        if (is_alpha(ch)) {
            while (i_ < s_.size() && (is_alpha((unsigned char)s_[i_]) || is_digit((unsigned char)s_[i_])))
                advance();
            return spanning(t, Tok::Name, b);
        }
        if (ch == ':' && followed_by('=')) return two_chars(t, Tok::Assign);
        if (ch == '*' && followed_by('*')) return two_chars(t, Tok::Caret); // "**" is another way to write "^"
        Tok k = Tok::Bad;
        switch (ch) {
        case '(': k = Tok::LParen; break;
        case ')': k = Tok::RParen; break;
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

    // Whether the character after the current one is c.
    bool followed_by(char c) const { return i_ + 1 < s_.size() && s_[i_ + 1] == c; }

    // t made a token of kind k whose text runs from b to the current position.
    Token spanning(Token t, Tok k, size_t b) const {
        t.kind = k;
        t.text = s_.substr(b, i_ - b);
        return t;
    }

    // t made a token of kind k of the current character and the next one.
    Token two_chars(Token t, Tok k) {
        const size_t b = i_;
        advance();
        advance();
        return spanning(t, k, b);
    }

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
        else if (tok_.kind == Tok::Caret && after_power_)
            err_.message = "expected " + expected + ", found " + describe(tok_) +
                           " (a power cannot be raised again without parentheses: write (x^2)^3)";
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

    // Elements separated by commas, up to and including the closing ']'; element reads one.
    template <class Element> bool until_bracket(Element element, const char *expected) {
        for (;;) {
            if (!element()) return false;
            if (tok_.kind == Tok::Comma) {
                shift();
                continue;
            }
            if (tok_.kind == Tok::RBracket) {
                shift();
                return true;
            }
            return fail(expected);
        }
    }

    // The elements of a list of expressions after its '[', up to and including the ']'.
    bool items(std::vector<Expr> &out) {
        if (tok_.kind == Tok::RBracket) {
            shift();
            return true;
        }
        return until_bracket(
            [&] {
                Expr e;
                if (!expr(e)) return false;
                out.push_back(std::move(e));
                return true;
            },
            "'*', '+', '-', ',' or ']'");
    }

    // The elements of a list of lists (one level deep: "[[a, b], [c]]") after its first '[',
    // up to and including the last ']'.
    bool groups(std::vector<std::vector<Expr>> &out) {
        return until_bracket(
            [&] {
                if (tok_.kind != Tok::LBracket) return fail("'[' (every element of a list of lists is a list)");
                if (!count_part()) return false;
                shift();
                out.emplace_back();
                return items(out.back());
            },
            "',' or ']'");
    }

    bool statement(Statement &st) {
        after_power_ = false;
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
            st.nested = tok_.kind == Tok::LBracket;
            if (!(st.nested ? groups(st.groups) : items(st.items))) return false;
            if (tok_.kind != Tok::Semi) return fail("';' after the list given to '" + st.name + "'");
        } else {
            Expr e;
            if (!expr(e)) return false;
            st.items.push_back(std::move(e));
            if (tok_.kind != Tok::Semi) return fail("'*', '+', '-' or ';'");
        }
        shift();
        return true;
    }

    // Operators waiting on the stack of the shunting-yard loop, by falling precedence:
    // products, the sign of a first term, sums; '(' marks a parenthesis.
    enum class Pending { Open, Add, Sub, Neg, Mul };
    static int precedence(Pending k) {
        switch (k) {
        case Pending::Mul: return 3;
        case Pending::Neg: return 2;
        case Pending::Add:
        case Pending::Sub: return 1;
        default: return 0;
        }
    }
    struct Waiting {
        Pending kind;
        Pos pos;
    };

    static void emit(Expr &e, const Waiting &w) {
        Op op;
        op.pos = w.pos;
        op.kind = w.kind == Pending::Add ? Op::Add
                  : w.kind == Pending::Sub ? Op::Sub
                  : w.kind == Pending::Neg ? Op::Neg
                                           : Op::Mul;
        e.program.push_back(std::move(op));
    }

    // Moves the operators of precedence >= prec from the stack into the program (while the
    // expression is flat its terms say it all, and there is no program yet).
    static void unwind(Expr &e, std::vector<Waiting> &ops, int prec) {
        while (!ops.empty() && ops.back().kind != Pending::Open && precedence(ops.back().kind) >= prec) {
            if (!e.flat) emit(e, ops.back());
            ops.pop_back();
        }
    }

    // Starts a new flat term (its sign is that of the + or - before it).
    void begin_term(Expr &e, Pos pos, bool negative) {
        Term t;
        t.pos = pos;
        t.negative = negative;
        e.terms.push_back(std::move(t));
        factors_ = 0;
    }

    static Op push_of(const Term &t) {
        Op op;
        op.pos = t.pos;
        op.term = t;
        return op;
    }

    // The first parenthesis or power of an integer: the program of the flat part read so
    // far, in the state the operator stack expects. The complete terms are summed (each
    // with its sign); the current term's factors, if any, are one value, whose sign and
    // pending product are on the stack.
    void unflatten(Expr &e) {
        e.flat = false;
        const size_t k = e.terms.size() - 1; // the current term
        for (size_t i = 0; i < k; ++i) {
            e.program.push_back(push_of(e.terms[i]));
            if (i > 0) {
                Op add;
                add.kind = Op::Add;
                add.pos = e.terms[i].pos;
                e.program.push_back(std::move(add));
            }
        }
        if (factors_ > 0) {
            Op cur = push_of(e.terms[k]);
            cur.term.negative = false;
            e.program.push_back(std::move(cur));
        }
    }

    // Reads an exponent after '^' or '**' (the operator is the current token).
    bool exponent(int64_t &e) {
        after_power_ = false;
        const std::string op = tok_.text;
        shift();
        if (tok_.kind != Tok::Number) return fail("an exponent (a non-negative integer) after '" + op + "'");
        Pos epos = tok_.pos;
        e = 0;
        for (char c : tok_.text) {
            e = e * 10 + (c - '0');
            if (e > kMaxExponent)
                return fail_at(epos, "exponent too large (at most " + std::to_string(kMaxExponent) + ")");
        }
        shift();
        return true;
    }

    // Reads an exponent after '^' or '**' (the current token) into a power, appended to the
    // program of e.
    bool push_power(Expr &e) {
        Op pw;
        pw.kind = Op::Pow;
        pw.pos = tok_.pos;
        if (!exponent(pw.exponent)) return false;
        e.program.push_back(std::move(pw));
        return true;
    }

    // One operand: an integer, x or y, with its exponent; or '(' (pushed on ops).
    bool operand(Expr &e, std::vector<Waiting> &ops, bool &opened) {
        opened = false;
        if (tok_.kind == Tok::LParen) {
            if (e.flat) unflatten(e);
            ops.push_back(Waiting{Pending::Open, tok_.pos});
            ++depth_;
            opened = true;
            shift();
            return true;
        }
        Op op;
        op.pos = tok_.pos;
        if (tok_.kind == Tok::Number) {
            if (!count_part()) return false;
            op.term.numbers.push_back(tok_.text);
            shift();
            if (tok_.kind == Tok::Caret) {
                // A power of an integer: kept as a power, reduced modulo p later.
                if (e.flat) unflatten(e);
                e.program.push_back(std::move(op));
                return push_power(e);
            }
            if (e.flat) e.terms.back().numbers.push_back(op.term.numbers[0]);
        } else if (tok_.kind == Tok::Name && (tok_.text == "x" || tok_.text == "y")) {
            const bool is_x = tok_.text == "x";
            shift();
            int64_t k = 1;
            if (tok_.kind == Tok::Caret && !exponent(k)) return false;
            (is_x ? op.term.ex : op.term.ey) = k;
            if (e.flat) {
                int64_t &acc = is_x ? e.terms.back().ex : e.terms.back().ey;
                acc += k;
                if (acc > kMaxExponent)
                    return fail_at(e.terms.back().pos, "exponent too large (at most " + std::to_string(kMaxExponent) + ")");
            }
        } else {
            return fail("a number, x, y or '('");
        }
        if (e.flat)
            ++factors_;
        else
            e.program.push_back(std::move(op));
        return true;
    }

    // After ')': the operators back to the matching '(' go to the program, and an exponent
    // may follow.
    bool close_paren(Expr &e, std::vector<Waiting> &ops) {
        unwind(e, ops, 1);
        ops.pop_back(); // the '('
        --depth_;
        shift();
        if (tok_.kind == Tok::Caret) return push_power(e);
        return true;
    }

    // An expression, by a shunting-yard loop (no recursion, whatever the nesting).
    bool expr(Expr &e) {
        e.pos = tok_.pos;
        std::vector<Waiting> ops;
        depth_ = 0;
        bool at_start = true; // a sign may come: start of the expression or after '('
        for (bool first = true;; first = false) {
            // An operand, possibly signed when it starts an expression.
            if (at_start && (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus)) {
                const bool neg = tok_.kind == Tok::Minus;
                if (first) begin_term(e, tok_.pos, neg);
                if (neg) ops.push_back(Waiting{Pending::Neg, tok_.pos});
                shift();
            } else if (first) {
                begin_term(e, tok_.pos, false);
            }
            if (!count_part()) return false;
            bool opened = false;
            after_power_ = false;
            if (!operand(e, ops, opened)) return false;
            if (opened) {
                at_start = true;
                continue;
            }
            at_start = false;
            // An operand takes one exponent: a '^' now would raise a power again.
            after_power_ = true;
            // Operators until the next operand.
            for (;;) {
                if (tok_.kind == Tok::RParen && depth_ > 0) {
                    if (!close_paren(e, ops)) return false;
                    after_power_ = true;
                    continue;
                }
                break;
            }
            if (tok_.kind == Tok::Star) {
                unwind(e, ops, 3);
                ops.push_back(Waiting{Pending::Mul, tok_.pos});
                shift();
                continue;
            }
            if (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
                const bool neg = tok_.kind == Tok::Minus;
                unwind(e, ops, 1);
                if (depth_ == 0) begin_term(e, tok_.pos, neg);
                ops.push_back(Waiting{neg ? Pending::Sub : Pending::Add, tok_.pos});
                shift();
                continue;
            }
            if (depth_ > 0) return fail("'*', '+', '-' or ')'");
            unwind(e, ops, 0);
            if (!e.flat) e.terms.clear();
            return true;
        }
    }

    Lexer lex_;
    Diagnostic &err_;
    Token tok_;
    int64_t parts_ = 0;
    bool after_power_ = false; // the last operand carries an exponent
    int depth_ = 0;            // parentheses open in the current expression
    int factors_ = 0;          // factors read of the current flat term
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
    if (!e.flat)
        return fail_at(err, e.pos, 2,
                       "expected " + what + ", found an expression with parentheses or powers (" + st.name +
                           " is written as a plain integer, such as 101)");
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
// ---- expansion of products and powers: trimmed dense polynomials, as in Bivar

struct Expander {
    int64_t p;
    const std::string &what;
    Diagnostic &err;
    double &work; // coefficient products spent so far on this input

    static int64_t nonzeros(const Bivar &b) {
        int64_t k = 0;
        for (int64_t v : b.c) k += v != 0;
        return k;
    }

    // A result of degrees dx and dy must fit the dense limits (checked before the work).
    bool fits(int64_t dx, int64_t dy, Pos pos) {
        if (dx > kMaxExponent || dy > kMaxExponent || (dx + 1) * (dy + 1) > kMaxDenseWords)
            return fail_at(err, pos, 3,
                           what + " is too large: expanding it gives degree " + std::to_string(dx) + " in x and " +
                               std::to_string(dy) + " in y, more than " + std::to_string(kMaxDenseWords) +
                               " coefficients");
        return true;
    }

    bool spend(double w, Pos pos) {
        work += w;
        if (work > kMaxExpansionWork)
            return fail_at(err, pos, 3,
                           "the input is too large: expanding its products and powers would take more than " +
                               std::to_string((int64_t)kMaxExpansionWork) + " coefficient products");
        return true;
    }

    Bivar monomial(const Term &t) const {
        Bivar b;
        int64_t c = term_coefficient(t, p);
        if (c == 0) return b;
        b.dx = (int)t.ex;
        b.dy = (int)t.ey;
        b.c.assign((size_t)(t.ex + 1) * (size_t)(t.ey + 1), 0);
        b.c.back() = c;
        return b;
    }

    Bivar add(const Bivar &a, const Bivar &b, bool subtract) const {
        if (a.zero() && b.zero()) return Bivar();
        Bivar c;
        c.dx = std::max(a.dx, b.dx);
        c.dy = std::max(a.dy, b.dy);
        c.c.assign((size_t)(c.dx + 1) * (size_t)(c.dy + 1), 0);
        for (int j = 0; j <= a.dy; ++j)
            for (int i = 0; i <= a.dx; ++i) c.c[(size_t)j * (size_t)(c.dx + 1) + (size_t)i] = a.at(i, j);
        for (int j = 0; j <= b.dy; ++j)
            for (int i = 0; i <= b.dx; ++i) {
                int64_t &w = c.c[(size_t)j * (size_t)(c.dx + 1) + (size_t)i];
                uint64_t v = (uint64_t)b.at(i, j);
                if (subtract && v) v = (uint64_t)p - v;
                uint64_t sum = (uint64_t)w + v;
                w = (int64_t)(sum >= (uint64_t)p ? sum - (uint64_t)p : sum);
            }
        trim(c);
        return c;
    }

    // a*b, schoolbook over the non-zero words of a; the size and the work checked first.
    bool mul(const Bivar &a, const Bivar &b, Pos pos, Bivar &out) {
        Bivar c;
        if (a.zero() || b.zero()) {
            out = std::move(c);
            return true;
        }
        if (!fits((int64_t)a.dx + b.dx, (int64_t)a.dy + b.dy, pos)) return false;
        if (!spend((double)nonzeros(a) * (double)b.c.size(), pos)) return false;
        c.dx = a.dx + b.dx;
        c.dy = a.dy + b.dy;
        c.c.assign((size_t)(c.dx + 1) * (size_t)(c.dy + 1), 0);
        const size_t w = (size_t)c.dx + 1;
        for (int j1 = 0; j1 <= a.dy; ++j1)
            for (int i1 = 0; i1 <= a.dx; ++i1) {
                const uint64_t u = (uint64_t)a.at(i1, j1);
                if (u == 0) continue;
                for (int j2 = 0; j2 <= b.dy; ++j2) {
                    int64_t *row = &c.c[(size_t)(j1 + j2) * w + (size_t)i1];
                    for (int i2 = 0; i2 <= b.dx; ++i2) {
                        uint64_t t = (uint64_t)((unsigned __int128)u * (uint64_t)b.at(i2, j2) % (uint64_t)p);
                        uint64_t sum = (uint64_t)row[i2] + t;
                        row[i2] = (int64_t)(sum >= (uint64_t)p ? sum - (uint64_t)p : sum);
                    }
                }
            }
        trim(c);
        out = std::move(c); // out may be a or b
        return true;
    }

    // f^k by squaring; the result's size and an estimate of the whole work are checked
    // before any product is taken.
    bool power(const Bivar &f, int64_t k, Pos pos, Bivar &out) {
        out = Bivar();
        if (k == 0) {
            out.dx = out.dy = 0;
            out.c.assign(1, 1 % p);
            return true;
        }
        if (f.zero()) return true;
        if (!fits(k * f.dx, k * f.dy, pos)) return false;
        const double estimate = power_work(f.dx, f.dy, k);
        if (work + estimate > kMaxExpansionWork) return spend(estimate, pos);
        Bivar base = f, acc;
        bool have = false;
        for (int64_t e = k;;) {
            if (e & 1) {
                if (!have) {
                    acc = base;
                    have = true;
                } else if (!mul(acc, base, pos, acc)) {
                    return false;
                }
            }
            e >>= 1;
            if (!e) break;
            if (!mul(base, base, pos, base)) return false;
        }
        out = std::move(acc);
        return true;
    }

    // The work of f^k by squaring, from the degrees of f alone (dense sizes).
    static double power_work(int64_t dx, int64_t dy, int64_t k) {
        double w = 0;
        for (int64_t e = 1; 2 * e <= k; e *= 2) {
            const double sz = (double)(e * dx + 1) * (double)(e * dy + 1);
            w += sz * sz * 2;
        }
        return w;
    }

    // Sizes up the whole program from the degrees alone, before any coefficient is
    // computed: every value must fit the dense limits, and the work of all steps (dense
    // sizes: an upper bound) the expansion limit.
    bool plan(const Expr &e) {
        struct Size {
            int64_t dx, dy;
        };
        std::vector<Size> st;
        double w = 0;
        for (const Op &op : e.program) {
            switch (op.kind) {
            case Op::Push: st.push_back(Size{op.term.ex, op.term.ey}); break;
            case Op::Neg: break;
            case Op::Add:
            case Op::Sub:
            case Op::Mul: {
                const Size b = st.back();
                st.pop_back();
                Size &a = st.back();
                if (op.kind == Op::Mul) {
                    w += (double)(a.dx + 1) * (double)(a.dy + 1) * (double)(b.dx + 1) * (double)(b.dy + 1);
                    a = Size{a.dx + b.dx, a.dy + b.dy};
                } else {
                    a = Size{std::max(a.dx, b.dx), std::max(a.dy, b.dy)};
                }
                break;
            }
            case Op::Pow:
                w += power_work(st.back().dx, st.back().dy, op.exponent);
                st.back() = Size{st.back().dx * op.exponent, st.back().dy * op.exponent};
                break;
            }
            if (!st.empty() && !fits(st.back().dx, st.back().dy, op.pos)) return false;
            w += st.empty() ? 0 : (double)(st.back().dx + 1) * (double)(st.back().dy + 1);
            if (work + w > kMaxExpansionWork) return spend(w, op.pos);
        }
        return true;
    }

    // Runs the program of e.
    bool run(const Expr &e, Bivar &out) {
        if (!plan(e)) return false;
        std::vector<Bivar> st;
        for (const Op &op : e.program) {
            switch (op.kind) {
            case Op::Push:
                // A whole flat term may come here (see unflatten): its size is checked too.
                if (!fits(op.term.ex, op.term.ey, op.pos) ||
                    !spend((double)(op.term.ex + 1) * (double)(op.term.ey + 1), op.pos))
                    return false;
                st.push_back(monomial(op.term));
                break;
            case Op::Neg:
                if (!spend((double)st.back().c.size(), op.pos)) return false;
                st.back() = add(Bivar(), st.back(), true);
                break;
            case Op::Add:
            case Op::Sub: {
                Bivar b = std::move(st.back());
                st.pop_back();
                const int64_t dx = std::max(st.back().dx, b.dx), dy = std::max(st.back().dy, b.dy);
                if (!fits(dx, dy, op.pos) || !spend((double)(dx + 1) * (double)(dy + 1), op.pos)) return false;
                st.back() = add(st.back(), b, op.kind == Op::Sub);
                break;
            }
            case Op::Mul: {
                Bivar b = std::move(st.back());
                st.pop_back();
                Bivar c;
                if (!mul(st.back(), b, op.pos, c)) return false;
                st.back() = std::move(c);
                break;
            }
            case Op::Pow: {
                Bivar c;
                if (!power(st.back(), op.exponent, op.pos, c)) return false;
                st.back() = std::move(c);
                break;
            }
            }
        }
        out = st.empty() ? Bivar() : std::move(st.back());
        return true;
    }
};

bool to_bivar(const Expr &e, int64_t p, bool allow_y, const std::string &what, Bivar &out, int64_t &budget,
              double &work, Diagnostic &err);

// An expression with parentheses or powers of integers: expanded, then held to the same
// limits as a flat one.
bool expand(const Expr &e, int64_t p, bool allow_y, const std::string &what, Bivar &out, int64_t &budget,
            double &work, Diagnostic &err) {
    Expander ex{p, what, err, work};
    if (!ex.run(e, out)) return false;
    if (out.zero()) return true;
    if (!allow_y && out.dy > 0)
        return fail_at(err, e.pos, 2, "expected a polynomial in x for " + what + ", found one with y");
    const int64_t words = (int64_t)out.c.size();
    if (words > budget)
        return fail_at(err, e.pos, 3,
                       "the input is too large: with " + what + " its polynomials take more than " +
                           std::to_string(kMaxTotalDenseWords) + " coefficients together");
    budget -= words;
    return true;
}

bool to_bivar(const Expr &e, int64_t p, bool allow_y, const std::string &what, Bivar &out, int64_t &budget,
              double &work, Diagnostic &err) {
    if (!e.flat) return expand(e, p, allow_y, what, out, budget, work, err);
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
    double work = 0;
    if (!found[2]) return missing(2);
    const Statement &sA = *found[2];
    if (sA.is_list) return fail_at(err, sA.value_pos, 2, "expected a polynomial in x and y for A, found a list");
    if (!to_bivar(sA.items[0], out.p, true, "A", out.A, budget, work, err)) return false;

    if (!found[3]) return missing(3);
    const Statement &sF = *found[3];
    if (!sF.is_list || sF.nested)
        return fail_at(err, sF.value_pos, 2, "expected a list [f1, f2, ...] of polynomials in x for F");
    if (sF.items.empty()) return fail_at(err, sF.value_pos, 2, "expected at least one image in the list F");
    for (size_t j = 0; j < sF.items.size(); ++j) {
        Bivar b;
        std::string what = "image " + std::to_string(j + 1) + " of F";
        if (!to_bivar(sF.items[j], out.p, false, what, b, budget, work, err)) return false;
        Poly f;
        if (!b.zero()) f.assign(b.c.begin(), b.c.begin() + (b.dx + 1));
        out.F.push_back(std::move(f));
        out.F_pos.push_back(sF.items[j].pos);
    }

    if (const Statement *sf = found[4]) {
        if (!sf->is_list || sf->nested)
            return fail_at(err, sf->value_pos, 2, "expected a list [f1, f2, ...] of polynomials for factors");
        out.has_factors = true;
        for (size_t j = 0; j < sf->items.size(); ++j) {
            Bivar b;
            if (!to_bivar(sf->items[j], out.p, true, "factor " + std::to_string(j + 1), b, budget, work, err)) return false;
            out.factors.push_back(std::move(b));
        }
    }
    return true;
}

bool read_bivar(const Expr &e, int64_t p, bool allow_y, const std::string &what, Bivar &out, int64_t &budget,
                double &work, Diagnostic &err) {
    return to_bivar(e, p, allow_y, what, out, budget, work, err);
}

bool read_problem(const std::string &text, ProblemText &out, Diagnostic &err) {
    Document doc;
    if (!parse_document(text, doc, err)) return false;
    return interpret(doc, out, err);
}

} // namespace dzlift
