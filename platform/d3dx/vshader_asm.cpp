// vs.1.1 assembler and token decoder.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/d3dx/vshader.h"

namespace {

// nSrc is the number of source operands. -1 marks an instruction with no operands at all, not even
// a destination, so code using the table must test for it before reading a destination.
struct OpInfo {
    const char* name;
    uint32_t op;
    int nSrc;
};

// The assembler, the decoder and the name lookup share this table, so an instruction added here is
// accepted by all of them. Opcode numbers have gaps, so rows are found by search and not by index.
// Names must be lower case because VsAssemble lowers the word before looking it up.
const OpInfo kOps[] = {
    {"nop", VSIO_NOP, -1}, {"mov", VSIO_MOV, 1}, {"add", VSIO_ADD, 2}, {"sub", VSIO_SUB, 2},
    {"mad", VSIO_MAD, 3}, {"mul", VSIO_MUL, 2}, {"rcp", VSIO_RCP, 1}, {"rsq", VSIO_RSQ, 1},
    {"dp3", VSIO_DP3, 2}, {"dp4", VSIO_DP4, 2}, {"min", VSIO_MIN, 2}, {"max", VSIO_MAX, 2},
    {"slt", VSIO_SLT, 2}, {"sge", VSIO_SGE, 2}, {"exp", VSIO_EXP, 1}, {"log", VSIO_LOG, 1},
    {"lit", VSIO_LIT, 1}, {"dst", VSIO_DST, 2}, {"frc", VSIO_FRC, 1}, {"m4x4", VSIO_M4x4, 2},
    {"m4x3", VSIO_M4x3, 2}, {"m3x4", VSIO_M3x4, 2}, {"m3x3", VSIO_M3x3, 2}, {"m3x2", VSIO_M3x2, 2},
    {"expp", VSIO_EXPP, 1}, {"logp", VSIO_LOGP, 1},
};

// Null for a number without a row, which includes the comment and end tokens; VsDecode handles
// those two before it calls this.
const OpInfo* FindOp(uint32_t op)
{
    for (const OpInfo& o : kOps)
        if (o.op == op) return &o;
    return nullptr;
}

const OpInfo* FindOpByName(const std::string& n)
{
    for (const OpInfo& o : kOps)
        if (n == o.name) return &o;
    return nullptr;
}

// The two letter sets may be mixed, as in "xg". Upper case letters give -1, which the callers turn
// into a syntax error.
int CompIndex(char ch)
{
    switch (ch) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
    }
}

// A cursor over one source line with its comment already cut off. The text is not zero-terminated,
// so each read tests p against end first. The parse functions share one LineParser by reference,
// and each leaves p just after what it consumed.
struct LineParser {
    const char* p;
    const char* end;
    void Skip()
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
    }
    bool Eat(char c)
    {
        // Blanks are skipped even when the character then does not match; the character itself
        // stays for the next attempt.
        Skip();
        if (p < end && *p == c) { ++p; return true; }
        return false;
    }
    bool Number(uint32_t* out)
    {
        Skip();
        if (p >= end || !std::isdigit(static_cast<unsigned char>(*p))) return false;
        uint32_t v = 0;
        while (p < end && std::isdigit(static_cast<unsigned char>(*p))) {
            v = v * 10 + static_cast<uint32_t>(*p - '0');
            // Tested after each digit, so v cannot wrap however long the digit string is. On
            // failure *out is left unwritten.
            if (v > 100000) return false;
            ++p;
        }
        *out = v;
        return true;
    }
    // Letters of a register name (case kept).
    std::string Word()
    {
        // Stops at the first character that is not a letter, so "r10" yields "r" and leaves "10"
        // for Number. The result is empty when no letter follows.
        Skip();
        const char* s = p;
        while (p < end && std::isalpha(static_cast<unsigned char>(*p))) ++p;
        return std::string(s, p);
    }
};

// Reads a register without its mask or swizzle and leaves the cursor right behind it, where
// ParseDst and ParseSrc look for a '.'. The type and index are meaningful only when it returns
// true.
bool ParseRegister(LineParser& lp, uint32_t* type, uint32_t* index, bool* relative, std::string* err)
{
    *relative = false;
    std::string w = lp.Word();
    uint32_t n = 0;
    if (w == "r" || w == "v") {
        if (!lp.Number(&n)) { *err = "register number expected"; return false; }
        *type = w == "r" ? VSREG_TEMP : VSREG_INPUT;
        if ((w == "r" && n >= VS_TEMPS) || (w == "v" && n >= VS_INPUTS)) { *err = "register out of range"; return false; }
    } else if (w == "c") {
        *type = VSREG_CONST;
        if (lp.Eat('[')) {
            // c[a0.x], c[a0.x + n], c[n + a0.x]
            uint32_t off = 0;
            bool sawA0 = false;
            // Each pass takes one term, either a0.x or a number. For c[a0.x + 8] the first pass
            // sets sawA0, the '+' starts a second that reads 8, and ']' ends the loop: relative,
            // index 8. Without a0.x, c[8] is the plain register c8.
            for (;;) {
                lp.Skip();
                if (lp.p < lp.end && *lp.p == 'a') {
                    ++lp.p;
                    uint32_t z;
                    if (!lp.Number(&z) || z != 0 || !lp.Eat('.') || lp.Word() != "x") { *err = "a0.x expected"; return false; }
                    sawA0 = true;
                } else if (!lp.Number(&off)) {
                    *err = "bad relative address";
                    return false;
                }
                if (lp.Eat('+')) continue;
                if (lp.Eat(']')) break;
                *err = "']' expected";
                return false;
            }
            *relative = sawA0;
            n = off;
        } else if (!lp.Number(&n)) {
            *err = "register number expected";
            return false;
        }
        // For a relative address this bounds only the fixed offset, since the value of a0.x is not
        // known until the program runs.
        if (n >= VS_CONSTANTS) { *err = "constant register out of range"; return false; }
    } else if (w == "a") {
        if (!lp.Number(&n) || n != 0) { *err = "only a0 exists"; return false; }
        *type = VSREG_ADDR;
    } else if (w == "oPos") {
        *type = VSREG_RASTOUT; n = VSRAST_POSITION;
    } else if (w == "oFog") {
        *type = VSREG_RASTOUT; n = VSRAST_FOG;
    } else if (w == "oPts") {
        *type = VSREG_RASTOUT; n = VSRAST_POINTSIZE;
    } else if (w == "oD") {
        if (!lp.Number(&n) || n > 1) { *err = "oD0 or oD1 expected"; return false; }
        *type = VSREG_ATTROUT;
    } else if (w == "oT") {
        if (!lp.Number(&n) || n >= VS_TEXCOORDS) { *err = "oT0-oT7 expected"; return false; }
        *type = VSREG_TEXCRDOUT;
    } else {
        *err = "unknown register '" + w + "'";
        return false;
    }
    *index = n;
    return true;
}

bool ParseDst(LineParser& lp, VsDst* d, std::string* err)
{
    bool rel;
    if (!ParseRegister(lp, &d->type, &d->index, &rel, err)) return false;
    if (rel) { *err = "relative destination"; return false; }
    // What remains writable is r0-r11, a0 and the output registers. CheckRules narrows a0 further,
    // because that depends on the instruction.
    if (d->type == VSREG_INPUT || d->type == VSREG_CONST) { *err = "inputs and constants cannot be written"; return false; }
    d->mask = 0xF;
    // No blanks are skipped before this test, so the mask must touch the register name. In "r0 .x"
    // the dot is left over and the caller rejects the line.
    if (lp.p < lp.end && *lp.p == '.') {
        ++lp.p;
        std::string m = lp.Word();
        if (m.empty() || m.size() > 4) { *err = "bad write mask"; return false; }
        uint32_t mask = 0;
        int last = -1;
        for (char ch : m) {
            int k = CompIndex(ch);
            // Requiring each component to come after the last one rules out repeats as well as
            // wrong order. ".xz" gives bits 0 and 2, mask 5; ".zx" and ".xx" both fail.
            if (k < 0 || k <= last) { *err = "write mask components must be in xyzw order"; return false; }
            mask |= 1u << k;
            last = k;
        }
        d->mask = mask;
    }
    return true;
}

bool ParseSrc(LineParser& lp, VsSrc* s, std::string* err)
{
    s->negate = lp.Eat('-');
    if (!ParseRegister(lp, &s->type, &s->index, &s->relative, err)) return false;
    // a0 is readable only inside the brackets of a relative constant, which ParseRegister has
    // already folded into that constant.
    if (s->type != VSREG_TEMP && s->type != VSREG_INPUT && s->type != VSREG_CONST) {
        *err = "outputs and a0 cannot be read";
        return false;
    }
    // The identity swizzle, kept when the source has no suffix.
    for (int i = 0; i < 4; ++i) s->swizzle[i] = static_cast<uint8_t>(i);
    if (lp.p < lp.end && *lp.p == '.') {
        ++lp.p;
        std::string m = lp.Word();
        if (m.empty() || m.size() > 4) { *err = "bad swizzle"; return false; }
        for (size_t i = 0; i < 4; ++i) {
            // A short swizzle repeats its last letter to fill four components: ".xy" becomes x y y
            // y and ".w" becomes w w w w. Unlike a write mask, the letters may repeat and come in
            // any order.
            int k = CompIndex(m[i < m.size() ? i : m.size() - 1]);
            if (k < 0) { *err = "bad swizzle"; return false; }
            s->swizzle[i] = static_cast<uint8_t>(k);
        }
    }
    return true;
}

DWORD DstToken(const VsDst& d)
{
    // Bit 31 marks a parameter token. r1.xy has type 0, mask 3 and index 1, giving 0x80030001;
    // oPos with its full mask gives 0xC00F0000.
    return 0x80000000u | ((d.type & 7u) << 28) | ((d.mask & 0xFu) << 16) | (d.index & 0x7FFu);
}

DWORD SrcToken(const VsSrc& s)
{
    DWORD sw = 0;
    // Component i takes bits 2i and 2i + 1, so the identity swizzle packs to 0xE4. A source -c5
    // then becomes 0xA1E40005. VsDecode unpacks the same layout, so the two must change together.
    for (int i = 0; i < 4; ++i) sw |= static_cast<DWORD>(s.swizzle[i] & 3u) << (2 * i);
    return 0x80000000u | ((s.type & 7u) << 28) | (s.negate ? (1u << 24) : 0u) | (sw << 16) |
           (s.relative ? (1u << 13) : 0u) | (s.index & 0x7FFu);
}

// Rules that need the whole instruction, run once its operands are parsed. VsDecode does not call
// this; it applies its own register checks.
bool CheckRules(const VsInstruction& in, std::string* err)
{
    int consts = 0, inputs = 0;
    int lastConst = -1, lastInput = -1;
    for (int i = 0; i < in.nSrc; ++i) {
        const VsSrc& s = in.src[i];
        if (s.type == VSREG_CONST) {
            // Reading the same plain constant twice counts once, so "mul r0, c1, c1" passes and
            // "add r0, c1, c2" fails.
            if (lastConst != static_cast<int>(s.index) || s.relative) ++consts;
            lastConst = static_cast<int>(s.index);
        }
        if (s.type == VSREG_INPUT) {
            if (lastInput != static_cast<int>(s.index)) ++inputs;
            lastInput = static_cast<int>(s.index);
        }
    }
    if (consts > 1) { *err = "more than one constant register in one instruction"; return false; }
    if (!VsSourcesInRange(in)) { *err = "the matrix runs past the last register"; return false; }
    if (inputs > 1) { *err = "more than one input register in one instruction"; return false; }
    // Mask 1 is x alone. "mov a0.x, c0" passes, but "mov a0, c0" fails because a destination
    // without a suffix gets mask 0xF.
    if (in.dst.type == VSREG_ADDR && (in.op != VSIO_MOV || in.dst.mask != 1)) {
        *err = "a0.x is written only by mov";
        return false;
    }
    return true;
}

}  // namespace

// The second digit of the name is the row count, the first the components used from each row, so
// m3x4 reads four rows. Callers also use 0 as the sign that an opcode is not a matrix instruction.
int VsMatrixRows(uint32_t op)
{
    switch (op) {
    case VSIO_M4x4: case VSIO_M3x4: return 4;
    case VSIO_M4x3: case VSIO_M3x3: return 3;
    case VSIO_M3x2: return 2;
    default: return 0;
    }
}

bool VsSourcesInRange(const VsInstruction& in)
{
    for (int k = 0; k < in.nSrc && k < 3; ++k) {
        const VsSrc& s = in.src[k];
        // Only the second source (k == 1) spans several registers. For m4x4 with c92 the last row
        // is c95, which fits; with c93 it would be c96 and the check fails.
        uint32_t last = s.index + static_cast<uint32_t>(k == 1 && VsMatrixRows(in.op) > 0 ? VsMatrixRows(in.op) - 1 : 0);
        // A relative constant is tested by its offset alone, and register types other than r, v
        // and c fail.
        bool ok = (s.type == VSREG_TEMP && last < VS_TEMPS) || (s.type == VSREG_INPUT && last < VS_INPUTS) ||
                  (s.type == VSREG_CONST && (s.relative ? s.index < VS_CONSTANTS : last < VS_CONSTANTS));
        if (!ok) return false;
    }
    return true;
}

int VsSourceCount(uint32_t op)
{
    const OpInfo* o = FindOp(op);
    // The table's -1 for an instruction without operands becomes 0 here, because to callers -1
    // means an unknown opcode.
    return o ? (o->nSrc < 0 ? 0 : o->nSrc) : -1;
}

const char* VsOpcodeName(uint32_t op)
{
    const OpInfo* o = FindOp(op);
    // Never null, so the result can go straight into a message.
    return o ? o->name : "?";
}

// Works line by line: cut the comment, read the first word, parse the operands into a
// VsInstruction, check it, then append its tokens. The token list is complete only on success; on
// failure it is left empty. pTokens must not be null, while pError may be.
bool VsAssemble(const char* pText, size_t uLength, std::vector<DWORD>* pTokens, std::string* pError)
{
    pTokens->clear();
    std::string err;
    const char* p = pText;
    const char* end = pText + uLength;
    int line = 0;
    bool haveVersion = false;
    int count = 0;
    // Returns false so that each error path can report and leave in one statement. It captures
    // line by reference and so names the line being parsed at the time of the call.
    auto fail = [&](const std::string& why) {
        if (pError) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "line %d: ", line);
            *pError = buf + why;
        }
        pTokens->clear();
        return false;
    };
    while (p < end) {
        // Counted before blank and comment lines are skipped, so messages match the line numbers
        // of the source text.
        ++line;
        const char* eol = p;
        while (eol < end && *eol != '\n') ++eol;
        // Cut the comment.
        const char* stop = p;
        while (stop < eol && *stop != ';' && !(*stop == '/' && stop + 1 < eol && stop[1] == '/')) ++stop;
        LineParser lp{p, stop};
        // Moves to the next line before this one is parsed, so a continue below cannot loop on the
        // same text. The last line needs no newline.
        p = eol < end ? eol + 1 : end;
        lp.Skip();
        if (lp.p >= lp.end) continue;
        const char* s = lp.p;
        while (lp.p < lp.end && (std::isalnum(static_cast<unsigned char>(*lp.p)) || *lp.p == '.' || *lp.p == '_')) ++lp.p;
        // Dots and underscores belong to the word so that "vs.1.1" and "vs_1_1" arrive whole.
        std::string word(s, lp.p);
        // Makes instruction names and the version case-insensitive. Only this copy is lowered;
        // register names are read from the original text, where "oPos" must keep its capital.
        for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (!haveVersion) {
            if (word != "vs.1.1" && word != "vs_1_1" && word != "vs.1.0" && word != "vs_1_0")
                return fail("the program must start with vs.1.1");
            haveVersion = true;
            // The 1.0 spellings are accepted too, but the stream carries the 1.1 token for them
            // all.
            pTokens->push_back(VS_VERSION_11);
            lp.Skip();
            if (lp.p < lp.end) return fail("unexpected text after the version");
            continue;
        }
        const OpInfo* o = FindOpByName(word);
        if (!o) return fail("unknown instruction '" + word + "'");
        VsInstruction in;
        in.op = o->op;
        in.nSrc = o->nSrc < 0 ? 0 : o->nSrc;
        if (o->nSrc >= 0) {
            if (!ParseDst(lp, &in.dst, &err)) return fail(err);
            for (int i = 0; i < in.nSrc; ++i) {
                if (!lp.Eat(',')) return fail("',' expected");
                if (!ParseSrc(lp, &in.src[i], &err)) return fail(err);
            }
        }
        lp.Skip();
        // Also catches surplus operands, since the loop above reads exactly as many as the table
        // gives.
        if (lp.p < lp.end) return fail("unexpected text after the instruction");
        if (!CheckRules(in, &err)) return fail(err);
        // The matrix macros count as the instructions they stand for.
        int cost = 1;
        // Costs are in instruction slots: 32 m4x4 instructions use 4 x 32 = 128 and fit, and one
        // more of any kind fails.
        if (in.op == VSIO_M4x4 || in.op == VSIO_M3x4) cost = 4;
        if (in.op == VSIO_M4x3 || in.op == VSIO_M3x3) cost = 3;
        if (in.op == VSIO_M3x2) cost = 2;
        if (in.op == VSIO_EXP || in.op == VSIO_LOG) cost = 10;
        if (in.op == VSIO_FRC) cost = 3;
        count += cost;
        if (count > VS_MAX_INSTRUCTIONS) return fail("more than 128 instruction slots");
        // The opcode goes out with bit 31 clear, which is how VsDecode tells it from a parameter
        // token.
        pTokens->push_back(in.op);
        if (o->nSrc >= 0) {
            pTokens->push_back(DstToken(in.dst));
            for (int i = 0; i < in.nSrc; ++i) pTokens->push_back(SrcToken(in.src[i]));
        }
    }
    // Reached with no version when the text is empty or holds only blanks and comments.
    if (!haveVersion) return fail("empty program");
    pTokens->push_back(VS_END_TOKEN);
    return true;
}

HRESULT D3DXAssembleShader(const void* pSrcData, UINT srcDataLen, DWORD flags, ID3DXBuffer** ppConstants,
                           ID3DXBuffer** ppCompiledShader, ID3DXBuffer** ppCompilationErrors)
{
    (void)flags;
    // The outputs are cleared before anything can fail, so a caller never finds an old pointer in
    // them after an error.
    if (ppConstants) *ppConstants = nullptr;
    if (ppCompiledShader) *ppCompiledShader = nullptr;
    if (ppCompilationErrors) *ppCompilationErrors = nullptr;
    // Without source text or a place for the result there is nothing to assemble, and no error
    // text is produced in this case.
    if (!pSrcData || !ppCompiledShader) return E_FAIL;
    std::vector<DWORD> tokens;
    std::string err;
    if (!VsAssemble(static_cast<const char*>(pSrcData), srcDataLen, &tokens, &err)) {
        if (ppCompilationErrors) {
            // One byte more than the text, so the buffer holds a terminated C string.
            auto* b = new D3DXBuffer(err.size() + 1);
            std::memcpy(b->GetBufferPointer(), err.c_str(), err.size() + 1);
            *ppCompilationErrors = b;
        }
        return E_FAIL;
    }
    // The size is in bytes. A program of one mov has five tokens: version, opcode, destination,
    // source and end.
    auto* b = new D3DXBuffer(tokens.size() * sizeof(DWORD));
    std::memcpy(b->GetBufferPointer(), tokens.data(), tokens.size() * sizeof(DWORD));
    *ppCompiledShader = b;
    return S_OK;
}

// Rebuilds the program form from tokens that need not come from VsAssemble, so counts and register
// numbers are checked before use. On failure pOut holds no instructions.
bool VsDecode(const DWORD* pTokens, size_t uCount, VsProgram* pOut, std::string* pError)
{
    pOut->code.clear();
    auto fail = [&](const char* why) {
        if (pError) *pError = why;
        pOut->code.clear();
        return false;
    };
    // The shortest valid stream is the version token and the end token.
    if (!pTokens || uCount < 2) return fail("no program");
    if (pTokens[0] != VS_VERSION_11 && pTokens[0] != 0xFFFE0100u) return fail("not a vs.1.1 program");
    size_t i = 1;
    // i never exceeds uCount here, so uCount - i below gives the tokens left without wrapping.
    while (i < uCount) {
        DWORD t = pTokens[i++];
        uint32_t op = t & 0xFFFF;
        // The only successful way out. Tokens after the end token are not looked at.
        if (op == VSIO_END) return true;
        if (op == VSIO_COMMENT) {
            // The length counts the dwords after the comment token: 0x0003FFFE skips three.
            size_t n = (t >> 16) & 0x7FFF;
            if (n > uCount - i) return fail("comment runs past the end");
            i += n;
            continue;
        }
        if (t & 0x80000000u) return fail("parameter where an instruction was expected");
        const OpInfo* o = FindOp(op);
        if (!o) return fail("unknown instruction");
        VsInstruction in;
        in.op = op;
        in.nSrc = o->nSrc < 0 ? 0 : o->nSrc;
        if (o->nSrc >= 0) {
            // One test covers the destination and all sources, so the reads below need no check of
            // their own. A mad needs four tokens here.
            if (uCount - i < static_cast<size_t>(1 + in.nSrc)) return fail("program ends inside an instruction");
            DWORD d = pTokens[i++];
            if (!(d & 0x80000000u)) return fail("bad destination");
            in.dst.type = (d >> 28) & 7;
            in.dst.index = d & 0x7FF;
            in.dst.mask = (d >> 16) & 0xF;
            bool ok = (in.dst.type == VSREG_TEMP && in.dst.index < VS_TEMPS) ||
                      (in.dst.type == VSREG_ADDR && in.dst.index == 0) ||
                      (in.dst.type == VSREG_RASTOUT && in.dst.index <= VSRAST_POINTSIZE) ||
                      (in.dst.type == VSREG_ATTROUT && in.dst.index <= 1) ||
                      (in.dst.type == VSREG_TEXCRDOUT && in.dst.index < VS_TEXCOORDS);
            // Bit 13 is relative addressing, which a destination may not have.
            if (!ok || (d & (1u << 13))) return fail("bad destination register");
            for (int k = 0; k < in.nSrc; ++k) {
                DWORD s = pTokens[i++];
                if (!(s & 0x80000000u)) return fail("bad source");
                VsSrc& src = in.src[k];
                src.type = (s >> 28) & 7;
                src.index = s & 0x7FF;
                src.relative = (s >> 13) & 1;
                // Takes the whole four-bit modifier field, not just the negation bit, so that the
                // other modifiers are refused instead of being ignored.
                uint32_t mod = (s >> 24) & 0xF;
                if (mod > 1) return fail("source modifier not in vs.1.1");
                src.negate = mod == 1;
                // The reverse of SrcToken: 0xE4 in bits 16-23 gives 0, 1, 2, 3.
                for (int c = 0; c < 4; ++c) src.swizzle[c] = static_cast<uint8_t>((s >> (16 + 2 * c)) & 3);
                bool sok = (src.type == VSREG_TEMP && src.index < VS_TEMPS) ||
                           (src.type == VSREG_INPUT && src.index < VS_INPUTS) ||
                           (src.type == VSREG_CONST && src.index < VS_CONSTANTS);
                if (!sok || (src.relative && src.type != VSREG_CONST)) return fail("bad source register");
            }
            // The loop above checked only the first register of each source; this covers the
            // further rows of a matrix.
            if (!VsSourcesInRange(in)) return fail("the matrix runs past the last register");
        }
        pOut->code.push_back(in);
        // Counts instructions one by one, not by the slot costs VsAssemble uses. The 129th is
        // already stored at this point, and fail clears the list again.
        if (pOut->code.size() > static_cast<size_t>(VS_MAX_INSTRUCTIONS)) return fail("too many instructions");
    }
    // Running out of tokens is an error even when each instruction read so far was valid.
    return fail("no end token");
}
