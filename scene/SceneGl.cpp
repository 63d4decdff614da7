/*
 * Makes and keeps the GL resources that drawing needs: one shared quadric, a block of bitmap glyph
 * lists for each font, and outline glyph lists built on request. The quadric and the bitmap blocks
 * are made at first use and kept until Release or Abandon, while an outline list is handed to the
 * caller to delete or register. Release needs the context and deletes the lists before it calls
 * Abandon; Abandon only forgets them and raises the generation, by which labels notice that their
 * cached lists are dead.
 */
#include "scene/SceneGl.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <array>
#include <deque>

namespace tesmora {

SceneGl::SceneGl() = default;

SceneGl::~SceneGl()
{
    // A GLU quadric is client memory only; it can go without a context.
    if (quadric_)
        gluDeleteQuadric(quadric_);
}

void SceneGl::BeginFrame()
{
    for (GLuint list : resources->pendingDelete)
        glDeleteLists(list, 1);
    resources->pendingDelete.clear();
}

// Abandon must come last: it clears the very containers these loops read their list numbers from.
void SceneGl::Release()
{
    BeginFrame();
    for (GLuint list : resources->cachedLists)
        glDeleteLists(list, 1);
    for (auto& [font, base] : flatBases_)
        glDeleteLists(base, 127);
    Abandon();
}

void SceneGl::Abandon()
{
    ready = false;
    if (quadric_)
        gluDeleteQuadric(quadric_);
    // Nulled so that the destructor does not free it again and Quadric makes a new one when next
    // asked.
    quadric_ = nullptr;
    flatBases_.clear();
    resources->cachedLists.clear();
    resources->pendingDelete.clear();
    ++resources->generation; // the labels' caches now belong to a dead context
}

GLUquadric* SceneGl::Quadric()
{
    if (!quadric_) {
        quadric_ = gluNewQuadric();
        gluQuadricDrawStyle(quadric_, GLU_FILL);
        gluQuadricNormals(quadric_, GLU_SMOOTH);
    }
    return quadric_;
}

GLuint SceneGl::FlatGlyphBase(const SceneFont& font)
{
    for (auto& [f, base] : flatBases_)
        if (f == font)
            return base;
    if (!glyphs)
        glyphs = MakeFreetypeGlyphSource();
    GLuint base = glGenLists(127);
    // Nothing is stored on failure, so the next draw with this font tries again.
    if (base == 0)
        return 0;
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Glyph rows are packed to whole bytes. With GL's default alignment of 4, a glyph 10 pixels
    // wide, 2 bytes a row, would be read as 4 bytes a row. The earlier value is put back after the
    // loop.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int c = 0; c < 127; ++c) {
        GlyphBitmap bm;
        bool ok = glyphs->Bitmap(font, uint8_t(c), bm);
        glNewList(base + GLuint(c), GL_COMPILE);
        if (ok) {
            // Bytes per row rounded up, times rows: 10 x 12 pixels need 2 * 12 = 24 bytes. With
            // fewer bytes, or an empty glyph such as a space, a 0 x 0 bitmap is compiled that
            // still moves the pen by xmove.
            size_t need = size_t((bm.width + 7) / 8) * size_t(bm.height);
            const GLubyte* bits = bm.bits.size() >= need && need > 0 ? bm.bits.data() : nullptr;
            glBitmap(bits ? bm.width : 0, bits ? bm.height : 0, bm.xorig, bm.yorig, bm.xmove, 0, bits);
        }
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    flatBases_.emplace_back(font, base);
    return base;
}

namespace {

// Vertices handed to the tessellator must stay put until it is done.
struct TessContext {
    // A deque keeps its elements in place on push_back; a vector could reallocate and leave the
    // tessellator with dangling pointers.
    std::deque<std::array<GLdouble, 3>> vertices;
};

void GLAPIENTRY TessBegin(GLenum type) { glBegin(type); }
void GLAPIENTRY TessEnd() { glEnd(); }
void GLAPIENTRY TessVertex(void* data) { glVertex3dv(static_cast<const GLdouble*>(data)); }
// Called where contours cross or points merge and a new vertex is needed. It is stored in the
// context passed to gluTessBeginPolygon, so it lives as long as the others.
void GLAPIENTRY TessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user)
{
    auto* ctx = static_cast<TessContext*>(user);
    ctx->vertices.push_back({coords[0], coords[1], coords[2]});
    *out = ctx->vertices.back().data();
}
void GLAPIENTRY TessEdgeFlag(GLboolean) {} // forces plain triangles

using TessFn = void(GLAPIENTRY*)();

void TessellateFace(const GlyphOutline& outline, double z, double normalZ)
{
    GLUtesselator* tess = gluNewTess();
    if (!tess)
        return;
    TessContext ctx;
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<TessFn>(&TessBegin));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<TessFn>(&TessEnd));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<TessFn>(&TessVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessFn>(&TessCombine));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG, reinterpret_cast<TessFn>(&TessEdgeFlag));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // Sets the side the triangles face: they come out counter-clockwise seen from this normal, so
    // the back face, given -1, points away from the front.
    gluTessNormal(tess, 0, 0, normalZ);
    glNormal3d(0, 0, normalZ);
    gluTessBeginPolygon(tess, &ctx);
    for (const auto& contour : outline.contours) {
        if (contour.size() < 3)
            continue;
        gluTessBeginContour(tess);
        for (const auto& [x, y] : contour) {
            ctx.vertices.push_back({x, y, z});
            // The first pointer gives the location, the second is what TessVertex receives.
            gluTessVertex(tess, ctx.vertices.back().data(), ctx.vertices.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
}

} // namespace

// Returns a new list that the caller owns, or 0 if GL has none to give.
GLuint SceneGl::MakeOutlineList(const SceneFont& font, uint32_t code, float extrusion)
{
    GlyphOutline outline;
    if (!glyphs)
        glyphs = MakeFreetypeGlyphSource();
    glyphs->Outline(font, code, outline);
    GLuint list = glGenLists(1);
    if (list == 0)
        return 0;
    glNewList(list, GL_COMPILE);
    if (!outline.contours.empty()) {
        // Front face at z = 0, back face at -extrusion, and the walls.
        TessellateFace(outline, 0.0, 1.0);
        TessellateFace(outline, -double(extrusion), -1.0);
        double area = 0;
        for (const auto& c : outline.contours)
            for (size_t i = 0; i < c.size(); ++i) {
                const auto& p = c[i];
                const auto& q = c[(i + 1) % c.size()];
                // Adds up twice the signed area. The unit square (0,0), (1,0), (1,1), (0,1),
                // counter-clockwise, gives 2, so fillRight is false and each edge is reversed
                // below. Its bottom edge then runs from (1,0) to (0,0) and gets the normal (0,
                // -1), pointing outwards.
                area += p.first * q.second - q.first * p.second;
            }
        // Filled on the right of the contour direction when the outer
        // contours run clockwise (negative area); walls face away from the fill.
        bool fillRight = area < 0;
        glBegin(GL_QUADS);
        for (const auto& c : outline.contours) {
            for (size_t i = 0; i < c.size(); ++i) {
                auto p = c[i];
                auto q = c[(i + 1) % c.size()];
                if (!fillRight)
                    std::swap(p, q);
                double dx = q.first - p.first, dy = q.second - p.second;
                double len = std::hypot(dx, dy);
                // Repeated points make an edge without length, which has no normal and would
                // divide by 0.
                if (len <= 0)
                    continue;
                glNormal3d(-dy / len, dx / len, 0);
                glVertex3d(p.first, p.second, 0);
                glVertex3d(q.first, q.second, 0);
                glVertex3d(q.first, q.second, -double(extrusion));
                glVertex3d(p.first, p.second, -double(extrusion));
            }
        }
        glEnd();
    }
    // Compiled into the list, so running it moves the matrix on to the next glyph, even for a
    // glyph without contours. The caller must push and pop the matrix around a label.
    glTranslatef(outline.advance, 0, 0);
    glEndList();
    return list;
}

} // namespace tesmora
