#include "platform/freetype/OutlineGlyphBuilder.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace vantrel {
namespace {

struct Point {
    double x, y;
};
using Contour = std::vector<Point>;

// Curves are cut into straight pieces that stray at most this far from the curve, in em
// units: well under a pixel for captions up to 1000 pixels per em.
constexpr double FlatnessEm = 1.0 / 1024.0;
constexpr int MaxPiecesPerCurve = 64;

// Turns a FreeType outline (font units) into closed polygons (em units).
struct OutlineFlattener {
    double scale = 1;      // em per font unit
    double tolerance = 1;  // font units
    std::vector<Contour> contours;
    Point pen{0, 0};

    Point at(const FT_Vector* v) const { return {double(v->x), double(v->y)}; }
    void add(Point p) { contours.back().push_back({p.x * scale, p.y * scale}); }

    // Pieces needed so that uniform steps stay within the tolerance: a curve whose second
    // derivative is bounded by D deviates at most D h^2 / 8 from a chord of step h.
    int pieces(double secondDerivative) const {
        int n = int(std::ceil(std::sqrt(secondDerivative / (8 * tolerance))));
        return std::clamp(n, 1, MaxPiecesPerCurve);
    }

    void moveTo(Point p) {
        closeContour();
        contours.emplace_back();
        add(p);
        pen = p;
    }
    void lineTo(Point p) {
        add(p);
        pen = p;
    }
    void conicTo(Point c, Point p) {
        const Point p0 = pen;
        // B'' = 2 (p0 - 2c + p)
        const double d = 2 * std::hypot(p0.x - 2 * c.x + p.x, p0.y - 2 * c.y + p.y);
        const int n = pieces(d);
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            add({u * u * p0.x + 2 * u * t * c.x + t * t * p.x, u * u * p0.y + 2 * u * t * c.y + t * t * p.y});
        }
        pen = p;
    }
    void cubicTo(Point c1, Point c2, Point p) {
        const Point p0 = pen;
        // |B''| <= 6 max(|p0 - 2c1 + c2|, |c1 - 2c2 + p|)
        const double d = 6 * std::max(std::hypot(p0.x - 2 * c1.x + c2.x, p0.y - 2 * c1.y + c2.y),
                                      std::hypot(c1.x - 2 * c2.x + p.x, c1.y - 2 * c2.y + p.y));
        const int n = pieces(d);
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, e = 3 * u * t * t, f = t * t * t;
            add({a * p0.x + b * c1.x + e * c2.x + f * p.x, a * p0.y + b * c1.y + e * c2.y + f * p.y});
        }
        pen = p;
    }
    // FreeType closes each contour with a segment back to its start; the loop and the
    // tessellator close it themselves, so the repeated start point goes.
    void closeContour() {
        if (contours.empty()) return;
        Contour& c = contours.back();
        if (c.size() > 1 && c.front().x == c.back().x && c.front().y == c.back().y) c.pop_back();
    }

    static int moveToCb(const FT_Vector* to, void* self) {
        auto* f = static_cast<OutlineFlattener*>(self);
        f->moveTo(f->at(to));
        return 0;
    }
    static int lineToCb(const FT_Vector* to, void* self) {
        auto* f = static_cast<OutlineFlattener*>(self);
        f->lineTo(f->at(to));
        return 0;
    }
    static int conicToCb(const FT_Vector* control, const FT_Vector* to, void* self) {
        auto* f = static_cast<OutlineFlattener*>(self);
        f->conicTo(f->at(control), f->at(to));
        return 0;
    }
    static int cubicToCb(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* self) {
        auto* f = static_cast<OutlineFlattener*>(self);
        f->cubicTo(f->at(c1), f->at(c2), f->at(to));
        return 0;
    }

    bool flatten(FT_Outline& outline) {
        FT_Outline_Funcs funcs{};
        funcs.move_to = moveToCb;
        funcs.line_to = lineToCb;
        funcs.conic_to = conicToCb;
        funcs.cubic_to = cubicToCb;
        const bool ok = FT_Outline_Decompose(&outline, &funcs, this) == 0;
        closeContour();
        return ok;
    }
};

// What the tessellator callbacks share while one glyph is compiled. Vertices handed to
// GLU must stay where they are until the polygon ends, hence the deque.
struct TessellationState {
    std::deque<Point> added;  // intersections the tessellator asked for
};

void GLAPIENTRY tessBegin(GLenum primitive) { glBegin(primitive); }
void GLAPIENTRY tessEnd() { glEnd(); }
void GLAPIENTRY tessVertex(void* vertex) {
    const GLdouble* v = static_cast<const GLdouble*>(vertex);
    glVertex2d(v[0], v[1]);
}
void GLAPIENTRY tessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* state) {
    auto* s = static_cast<TessellationState*>(state);
    s->added.push_back({coords[0], coords[1]});
    *out = &s->added.back().x;
}

// Filled glyph: the tessellated interior, with the fill rule the outline asks for
// (TrueType and CFF outlines fill by non-zero winding; a flag marks even-odd ones).
void drawFilled(GLUtesselator* tess, std::vector<Contour>& contours, bool evenOdd) {
    // GLU reads three doubles per vertex; Point holds two, so copy into triples.
    std::vector<std::vector<GLdouble>> coords;
    coords.reserve(contours.size());
    TessellationState state;
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, evenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0, 0, 1);
    gluTessBeginPolygon(tess, &state);
    for (const Contour& contour : contours) {
        std::vector<GLdouble>& c = coords.emplace_back(contour.size() * 3);
        gluTessBeginContour(tess);
        for (size_t i = 0; i < contour.size(); ++i) {
            c[i * 3] = contour[i].x;
            c[i * 3 + 1] = contour[i].y;
            c[i * 3 + 2] = 0;
            gluTessVertex(tess, &c[i * 3], &c[i * 3]);
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
}

void drawOutline(const std::vector<Contour>& contours) {
    for (const Contour& contour : contours) {
        glBegin(GL_LINE_LOOP);
        for (const Point& p : contour) glVertex2d(p.x, p.y);
        glEnd();
    }
}

// Reads one glyph: its contours in em units, its metrics, and its fill rule.
struct Glyph {
    std::vector<Contour> contours;
    GlyphMetrics metrics;
    bool evenOdd = false;
};

bool loadGlyph(FT_Face face, uint32_t character, Glyph& glyph) {
    // Unscaled and unhinted: the outline exactly as designed, in font units.
    const FT_UInt index = FT_Get_Char_Index(face, character);  // 0 is the font's missing-glyph shape
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;

    const double em = face->units_per_EM;
    OutlineFlattener flattener;
    flattener.scale = 1.0 / em;
    flattener.tolerance = FlatnessEm * em;
    if (!flattener.flatten(slot->outline)) return false;
    glyph.contours = std::move(flattener.contours);
    glyph.evenOdd = (slot->outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;

    GlyphMetrics& m = glyph.metrics;
    m = GlyphMetrics{};
    if (slot->outline.n_points > 0) {
        FT_BBox box;
        FT_Outline_Get_BBox(&slot->outline, &box);
        m.blackBoxX = float((box.xMax - box.xMin) / em);
        m.blackBoxY = float((box.yMax - box.yMin) / em);
        m.originX = float(box.xMin / em);
        m.originY = float(box.yMax / em);  // the top of the ink: y grows upwards
    }
    m.cellIncX = float(slot->advance.x / em);
    m.cellIncY = float(slot->advance.y / em);
    return true;
}

}  // namespace

bool buildGlyphsFromFont(const OutlineFontFile& font, uint32_t polygonBase, uint32_t outlineBase,
                         GlyphMetrics* metrics, std::string& error) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "FreeType could not start";
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, font.path.c_str(), font.faceIndex, &face) != 0) {
        error = "cannot read the font file " + font.path;
        FT_Done_FreeType(library);
        return false;
    }
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0 || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        error = font.path + " is not an outline font with a Unicode character map";
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return false;
    }

    GLUtesselator* tess = gluNewTess();
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(tessBegin));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(tessEnd));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(tessVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(tessCombine));

    for (uint32_t c = 0; c < uint32_t(CaptionBuiltGlyphs); ++c) {
        // Bytes are read as Latin-1; captions use 7-bit codes. A glyph that cannot be
        // read keeps an empty list and zero metrics.
        Glyph glyph;
        if (!loadGlyph(face, c, glyph)) {
            metrics[c] = GlyphMetrics{};
            continue;
        }
        metrics[c] = glyph.metrics;

        glNewList(polygonBase + c, GL_COMPILE);
        drawFilled(tess, glyph.contours, glyph.evenOdd);
        glTranslatef(glyph.metrics.cellIncX, glyph.metrics.cellIncY, 0);
        glEndList();

        glNewList(outlineBase + c, GL_COMPILE);
        drawOutline(glyph.contours);
        glTranslatef(glyph.metrics.cellIncX, glyph.metrics.cellIncY, 0);
        glEndList();
    }

    gluDeleteTess(tess);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

}  // namespace vantrel
