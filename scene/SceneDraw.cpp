// Everything that talks to OpenGL: drawing of objects and labels, the frame,
// and picking. All of it runs with the view's context current.
#include "scene/Scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tesmora {

namespace {

// The whole scene's turn: about x, then y, then z (degrees).
void RotateLikeScene(const Float3& rotation)
{
    // Each call multiplies the matrix on its right, so a vertex gets the z turn first and the x
    // turn last. ViewVolume multiplies its matrices in this same order and has to change with it.
    glRotatef(rotation.x, 1, 0, 0);
    glRotatef(rotation.y, 0, 1, 0);
    glRotatef(rotation.z, 0, 0, 1);
}

// A label drawn inside the scene's turn (its own Draw applies the scale).
template <typename Label>
void DrawLabelTurned(const Label& label, SceneGl& gl)
{
    // For labels the turn stands before the scale in the matrix, for objects the scale stands
    // before the turn. The two agree as long as the three scale factors are equal.
    glPushMatrix();
    RotateLikeScene(label.SceneRotation);
    label.Draw(gl);
    glPopMatrix();
}

// A label's text as code-page-936 bytes, converted again only when the text
// has changed since (or the last conversion gave nothing for a non-empty text).
void RefreshLabelBytes(const std::string& text, std::string& convertedFrom, std::string& bytes)
{
    if (convertedFrom != text || (bytes.empty() && !text.empty())) {
        bytes = LabelBytes(text);
        convertedFrom = text;
    }
}

// Hands the scene's scale and turn to every item of one list and draws it.
template <typename Item>
void DrawListTransformed(const std::vector<Item*>& list, const Float3& scale, const Float3& rotation, SceneGl& gl)
{
    for (Item* item : list) {
        if (!item)
            continue;
        // The values stay on the item after the frame, and DrawNamed relies on that: it draws with
        // whatever scale and turn were stored last.
        item->SceneScale = scale;
        item->SceneRotation = rotation;
        item->DrawTransformed(gl);
    }
}

// A 4 x 4 matrix as GL keeps it: column by column.
struct Matrix {
    // Starts as the identity. The element in row r, column c is m[c * 4 + r], so a translation
    // sits in m[12] to m[14].
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // The product acts on a column vector with b first and this matrix second, as GL does when a
    // later call multiplies the current matrix.
    Matrix operator*(const Matrix& b) const
    {
        Matrix r;
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) {
                double v = 0;
                for (int k = 0; k < 4; ++k)
                    v += m[k * 4 + row] * b.m[col * 4 + k];
                r.m[col * 4 + row] = v;
            }
        return r;
    }
};

Matrix ScaleMatrix(const Float3& s)
{
    Matrix r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// What glRotatef(angle, x, y, z) multiplies by.
Matrix RotationMatrix(float degrees, double x, double y, double z)
{
    // The axis is brought to unit length as glRotatef does. Example: 90 degrees about z gives c =
    // 0 and s = 1, so the first column is (0, 1, 0) and the x axis turns onto the y axis.
    const double len = std::sqrt(x * x + y * y + z * z);
    Matrix r;
    // Written as a negation so that a NaN length is caught as well as a zero one; both give the
    // identity.
    if (!(len > 0))
        return r;
    x /= len, y /= len, z /= len;
    const double a = double(degrees) * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a), t = 1 - c;
    const double rows[3][3] = {{x * x * t + c, x * y * t - z * s, x * z * t + y * s},
                               {y * x * t + z * s, y * y * t + c, y * z * t - x * s},
                               {z * x * t - y * s, z * y * t + x * s, z * z * t + c}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r.m[col * 4 + row] = rows[row][col];
    return r;
}

// The six planes of the view volume in the objects' own coordinates, from
// the matrices in force and the scene's scale and turn. An object whose
// bounding sphere lies wholly outside one plane draws nothing; a sphere
// that lies wholly between the two depth planes shows no inside.
class ViewVolume {
public:
    ViewVolume(const Float3& scale, const Float3& rotation)
    {
        Matrix projection, modelview;
        glGetDoublev(GL_PROJECTION_MATRIX, projection.m);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview.m);
        // The same chain of matrices as in TOGLObject::DrawTransformed, so the planes hold for
        // points before the scene's scale and turn. Bounding spheres must be given in those
        // coordinates.
        const Matrix all = projection * modelview * ScaleMatrix(scale) * RotationMatrix(rotation.x, 1, 0, 0) *
                           RotationMatrix(rotation.y, 0, 1, 0) * RotationMatrix(rotation.z, 0, 0, 1);
        auto row = [&](int i, int k) { return all.m[k * 4 + i]; };
        usable_ = true;
        // A point is visible when -w <= x, y, z <= w in clip space, so each plane is the w row
        // plus or minus one axis row. Example: a view 400 wide with ZoomDivisor 20 and no scale or
        // turn gives x / 20 + 1 for plane 0, which becomes x + 20 after division by the length.
        for (int p = 0; p < 6; ++p) {
            const int axis = p / 2;
            const double sign = p % 2 == 0 ? 1 : -1;
            double plane[4];
            for (int k = 0; k < 4; ++k)
                plane[k] = row(3, k) + sign * row(axis, k);
            const double len = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
            // A scale factor of 0, for one, leaves a plane without a normal. The volume then
            // counts as unusable and no object is skipped because of it.
            if (!std::isfinite(len) || !(len > 0) || !std::isfinite(plane[3])) {
                usable_ = false;
                return;
            }
            for (int k = 0; k < 4; ++k)
                planes_[p][k] = plane[k] / len;
        }
    }

    // Distance of a point inside plane p (negative: outside).
    double Inside(int p, const Float3& c) const
    {
        // The normals have unit length, so the result is a distance in object units and can be
        // compared with a radius directly, even when the scene's scale differs by axis.
        return planes_[p][0] * c.x + planes_[p][1] * c.y + planes_[p][2] * c.z + planes_[p][3];
    }

    // Errs towards drawing: unknown bounds or an unusable volume give false, and so does a sphere
    // past a corner that is not wholly beyond any single plane. Example: a centre 5 outside a
    // plane is skipped with radius 3 but kept with radius 6.
    bool Outside(const BoundingSphere& b) const
    {
        if (!usable_ || !b.known)
            return false;
        for (int p = 0; p < 6; ++p)
            if (Inside(p, b.centre) < -double(b.radius))
                return true;
        return false;
    }

    // Planes 4 and 5 are the near and far depth planes.
    bool BetweenDepthPlanes(const BoundingSphere& b) const
    {
        // A sphere that just touches a depth plane fails the strict comparison and keeps its
        // inside pass.
        return usable_ && b.known && Inside(4, b.centre) > double(b.radius) && Inside(5, b.centre) > double(b.radius);
    }

private:
    bool usable_ = false;
    double planes_[6][4] = {};
};

// The objects with the scene's scale and turn, each unless the view volume
// shows that it draws nothing (and a sphere without its inside when no
// depth plane can cut it).
void DrawObjects(const std::vector<TOGLObject*>& list, const Float3& scale, const Float3& rotation, bool skipUnseen,
                 SceneGl& gl)
{
    if (!skipUnseen) {
        DrawListTransformed(list, scale, rotation, gl);
        return;
    }
    // Reads the matrices from GL, so it must be built after the frame's projection and modelview
    // are loaded and before any object pushes its own transform. One volume serves the whole list.
    const ViewVolume volume(scale, rotation);
    for (TOGLObject* obj : list) {
        if (!obj)
            continue;
        // Stored before the test, so a skipped object also carries the current scale and turn,
        // which a later pick uses.
        obj->SceneScale = scale;
        obj->SceneRotation = rotation;
        const BoundingSphere bounds = BoundsForDraw(*obj);
        if (volume.Outside(bounds))
            continue;
        // The projection is orthographic: the side planes run along the line of sight and cannot
        // open a sphere to view. Only a cut by the near or far plane can show its inside.
        const bool closedOnly = obj->Kind == kSphereObject && volume.BetweenDepthPlanes(bounds);
        obj->DrawTransformed(gl, closedOnly ? TOGLObject::Passes::OutsideOnly : TOGLObject::Passes::Both);
    }
}

} // namespace

// ---- TOGLObject ----

namespace {

// glColor3f sets alpha to 1.
void SetDrawColor(const TOGLObject& obj)
{
    Color3 c = DrawColor(obj);
    glColor3f(c.r, c.g, c.b);
}

// Vertices[0] is the anchor of spheres, sticks, cones and disks. Its w is not used here, unlike in
// the kinds drawn by glVertex4f.
void TranslateToVertex0(const TOGLObject& obj)
{
    glTranslatef(obj.Vertices[0].x, obj.Vertices[0].y, obj.Vertices[0].z);
}

// Leaves the matrix alone when TurnForDraw reports no turn. Sticks and cone bodies ask for the
// negative turn; spheres, disks and the base of a cone do not.
void Turn(const TOGLObject& obj, bool negative)
{
    DrawTurn t = TurnForDraw(obj, negative);
    if (t.turn)
        glRotatef(t.angle, t.axis.x, t.axis.y, t.axis.z);
}

// A quadric drawn twice: inside first (front faces culled), then outside.
template <class F>
void DrawTwice(F draw, TOGLObject::Passes passes = TOGLObject::Passes::Both)
{
    // With back faces drawn first, the outer surface is laid over the inner one. Culling is off on
    // return, so a caller that needs it must enable it again.
    glEnable(GL_CULL_FACE);
    if (passes == TOGLObject::Passes::Both) {
        glCullFace(GL_FRONT);
        draw();
    }
    glCullFace(GL_BACK);
    draw();
    glDisable(GL_CULL_FACE);
}

} // namespace

void TOGLObject::DrawTransformed(SceneGl& gl, Passes passes) const
{
    // Draw alone does not apply the scene's scale and turn to an object; they are multiplied in
    // here, outside the object's own placement.
    glPushMatrix();
    glScalef(SceneScale.x, SceneScale.y, SceneScale.z);
    RotateLikeScene(SceneRotation);
    Draw(gl, passes);
    glPopMatrix();
}

void TOGLObject::Draw(SceneGl& gl, Passes passes) const
{
    // Any value other than 1 hides the object. Since picking also draws through here, a hidden
    // object cannot be hit.
    if (Visible != 1)
        return;
    // This saves the matrix only. Colour, point size, line width, stipple, polygon mode and
    // culling set below stay in force for whatever is drawn next.
    glPushMatrix();
    switch (Kind) {
    case kPointObject:
        SetDrawColor(*this);
        glPointSize(Size);
        DrawPrimitive(gl);
        break;
    case kLineObject:
        glDisable(GL_CULL_FACE);
        SetDrawColor(*this);
        glLineWidth(Size);
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(StippleFactor, StipplePattern);
        DrawPrimitive(gl);
        break;
    case kPolygonObject:
        glDisable(GL_CULL_FACE);
        SetDrawColor(*this);
        glPolygonMode(Material.face, PolygonMode);
        DrawPrimitive(gl);
        break;
    case kSphereObject:
        SetDrawColor(*this);
        // The translation comes before the turn so that the object turns about its own anchor; the
        // other way round it would swing about the scene's origin.
        TranslateToVertex0(*this);
        Turn(*this, false);
        DrawPrimitive(gl, passes);
        break;
    case kStickObject:
        SetDrawColor(*this);
        TranslateToVertex0(*this);
        Turn(*this, true);
        DrawPrimitive(gl);
        break;
    // Drawn as two surfaces, the body and the cap of its base. DrawPrimitive knows only the body,
    // so this case does not use it.
    case kConeObject: {
        QuadricSteps st = StepsForDraw(*this);
        GLUquadric* q = gl.Quadric();
        SetDrawColor(*this);
        TranslateToVertex0(*this);
        Turn(*this, true);
        DrawTwice([&] { gluCylinder(q, BaseRadius, 0, Height, st.slices, st.stacks); });
        // Goes back to the matrix this call started with; otherwise the cap would be moved and
        // turned on top of the body's transform.
        glPopMatrix();
        glPushMatrix();
        glDisable(GL_CULL_FACE);
        SetDrawColor(*this);
        TranslateToVertex0(*this);
        Turn(*this, false);
        // The flat cone of height 1 closes the base on the opposite side.
        DrawTwice([&] { gluCylinder(q, BaseRadius, 0, 1.0, st.slices, st.stacks); });
        break;
    }
    case kDiskObject:
        glDisable(GL_CULL_FACE);
        SetDrawColor(*this);
        TranslateToVertex0(*this);
        Turn(*this, false);
        DrawPrimitive(gl);
        break;
    default:
        break;
    }
    glPopMatrix();
}

// Emits the geometry in the matrix and colour already set; Draw has to prepare both. The passes
// argument matters only for spheres: sticks and cones get both passes whatever it says.
void TOGLObject::DrawPrimitive(SceneGl& gl, Passes passes) const
{
    QuadricSteps st = StepsForDraw(*this);
    switch (Kind) {
    case kPointObject:
        glBegin(GL_POINTS);
        // The w goes to GL as a homogeneous coordinate: (2, 4, 6, 2) lands at (1, 2, 3). A w of 1
        // leaves the point as it is.
        glVertex4f(Vertices[0].x, Vertices[0].y, Vertices[0].z, Vertices[0].w);
        glEnd();
        break;
    case kLineObject:
        glBegin(GL_LINES);
        glVertex4f(Vertices[0].x, Vertices[0].y, Vertices[0].z, Vertices[0].w);
        glVertex4f(Vertices[1].x, Vertices[1].y, Vertices[1].z, Vertices[1].w);
        glEnd();
        break;
    case kPolygonObject:
        glBegin(GL_POLYGON);
        // VertexCount may be larger than the array, so the loop stops at kMaxVertices.
        for (int i = 0; i < std::min(VertexCount, int(kMaxVertices)); ++i)
            glVertex4f(Vertices[i].x, Vertices[i].y, Vertices[i].z, Vertices[i].w);
        glEnd();
        break;
    case kSphereObject: {
        GLUquadric* q = gl.Quadric();
        DrawTwice([&] { gluSphere(q, Radius, st.slices, st.stacks); }, passes);
        break;
    }
    case kStickObject: {
        GLUquadric* q = gl.Quadric();
        DrawTwice([&] { gluCylinder(q, BaseRadius, TopRadius, Height, st.slices, st.stacks); });
        break;
    }
    case kConeObject: {
        GLUquadric* q = gl.Quadric();
        DrawTwice([&] { gluCylinder(q, BaseRadius, 0, Height, st.slices, st.stacks); });
        break;
    }
    case kDiskObject:
        // A disk is a single flat surface and Draw has turned culling off for it, so it shows from
        // both sides.
        gluDisk(gl.Quadric(), InnerRadius, OuterRadius, st.slices, st.loops);
        break;
    default:
        break;
    }
}

// ---- Labels ----

void TBTexts::DrawTransformed(SceneGl& gl) const { DrawLabelTurned(*this, gl); }

void TBTexts::Draw(SceneGl& gl) const
{
    RefreshLabelBytes(Text, bytesFrom_, bytes_);
    // Only codes 0..126 have glyph lists; other bytes draw nothing and
    // never reach a list outside the block.
    std::string drawn;
    drawn.reserve(bytes_.size());
    for (char c : bytes_)
        if (static_cast<unsigned char>(c) < 127)
            drawn += c;
    // The block's first list belongs to code 0, so with this base the byte 65 calls list base +
    // 65. A base of 0 means no lists could be made, and the label is left out below.
    GLuint base = gl.FlatGlyphBase(Font);
    glListBase(base);
    // Must precede glRasterPos3f, which captures the current colour for the bitmaps that follow.
    glColor3f(Colour.r, Colour.g, Colour.b);
    glPushMatrix();
    glScalef(SceneScale.x, SceneScale.y, SceneScale.z);
    glTranslatef(Position.x, Position.y, Position.z);
    // The transformed origin becomes the pen position, and the glyphs are bitmaps that keep their
    // pixel size at any zoom. If this point is clipped, GL marks the position invalid and the
    // whole label disappears.
    glRasterPos3f(0, 0, 0);
    if (base != 0 && !drawn.empty())
        glCallLists(GLsizei(drawn.size()), GL_UNSIGNED_BYTE, drawn.data());
    glPopMatrix();
    // The list base is GL state that glPopMatrix does not restore.
    glListBase(0);
}

void TOTexts::DrawTransformed(SceneGl& gl) const { DrawLabelTurned(*this, gl); }

void TOTexts::Draw(SceneGl& gl) const
{
    RefreshLabelBytes(Text, bytesFrom_, bytes_);
    // The cache belongs to one GL context: start afresh in another.
    auto owner = cacheOwner_.lock();
    // List numbers mean something only in the context and generation that made them. Example: a
    // cache made in generation 3 is dropped after Abandon raises it to 4, without ReleaseCache,
    // because those lists are already gone. ReleaseCache runs only when the earlier owner is still
    // alive in the cached generation.
    if (owner != gl.resources || cacheGeneration_ != gl.resources->generation) {
        if (owner && owner->generation == cacheGeneration_)
            ReleaseCache();
        glyphCodes_.clear();
        glyphLists_.clear();
        cacheOwner_ = gl.resources;
        cacheGeneration_ = gl.resources->generation;
    }

    glColor3f(Colour.r, Colour.g, Colour.b);
    glPushMatrix();
    glScalef(SceneScale.x, SceneScale.y, SceneScale.z);
    glTranslatef(Position.x, Position.y, Position.z);
    // Comes after the translation, so it sizes the glyphs about the label's position without
    // moving that position.
    glScalef(GlyphScale.x, GlyphScale.y, GlyphScale.z);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes_.data());
    size_t n = bytes_.size();
    for (size_t i = 0; i < n;) {
        // A lead byte and the byte after it form one code: 0xB0 0xA1 gives 176 * 256 + 161 =
        // 45217. A lead byte at the very end has no partner and is handled as a single byte.
        if (IsCp936LeadByte(b[i]) && i + 1 < n) {
            uint32_t code = uint32_t(b[i]) * 256 + b[i + 1];
            // glyphCodes_ and glyphLists_ run in parallel, so the index found in one is used in
            // the other. The key is the code alone; a cached list keeps the font and extrusion it
            // was made with.
            auto it = std::find(glyphCodes_.begin(), glyphCodes_.end(), code);
            if (it != glyphCodes_.end()) {
                glCallList(glyphLists_[size_t(it - glyphCodes_.begin())]);
            } else if (int(glyphCodes_.size()) < kMaxCachedGlyphs) {
                GLuint list = gl.MakeOutlineList(Font, code, Extrusion);
                // A list number of 0 is stored too, so a glyph whose list could not be made is not
                // tried again while this cache lasts.
                glyphCodes_.push_back(code);
                glyphLists_.push_back(list);
                // Registered so that SceneGl::Release can delete the list while the context is
                // still there.
                if (list)
                    gl.resources->cachedLists.insert(list);
                glCallList(list);
            } else {
                // The cache is full: this glyph is outlined for this draw only.
                GLuint list = gl.MakeOutlineList(Font, code, Extrusion);
                glCallList(list);
                glDeleteLists(list, 1);
            }
            i += 2;
        } else {
            // Single-byte glyphs bypass the cache: each is outlined, run and deleted on every
            // draw.
            GLuint list = gl.MakeOutlineList(Font, b[i], Extrusion);
            glCallList(list);
            glDeleteLists(list, 1);
            i += 1;
        }
    }
    // Also undoes the advances, because every glyph list ends by moving the matrix to the next pen
    // position.
    glPopMatrix();
}

// ---- TLight ----

void TLight::ApplyToGl() const
{
    // Sends the values recorded by Apply, not the public fields, so an edit to a field has no
    // effect in GL until Apply is called again.
    if (!applied_)
        return;
    glLightfv(LightNumber, GL_AMBIENT, appliedAmbient_);
    glLightfv(LightNumber, GL_DIFFUSE, appliedDiffuse_);
    glLightfv(LightNumber, GL_SPECULAR, appliedSpecular_);
    // GL transforms the position by the modelview matrix in force at this call. ApplyRecordedState
    // has just loaded the identity, so the light stays fixed to the viewer while the scene turns.
    glLightfv(LightNumber, GL_POSITION, appliedPosition_);
    glLightf(LightNumber, GL_CONSTANT_ATTENUATION, appliedAttenuation_[0]);
    glLightf(LightNumber, GL_LINEAR_ATTENUATION, appliedAttenuation_[1]);
    glLightf(LightNumber, GL_QUADRATIC_ATTENUATION, appliedAttenuation_[2]);
    glEnable(GL_LIGHTING);
}

void TLight::SwitchOn() const
{
    glEnable(LightNumber);
}

void TLight::SwitchOff() const
{
    glDisable(LightNumber);
}

// ---- TSence ----

void TSence::ApplyProjection()
{
    // Multiplies the current matrix, so the caller first loads the identity or, for picking, the
    // pick matrix. Example: 800 x 600 with ZoomDivisor 20 shows x from -40 to 40 and y from -30 to
    // 30. ZoomDivisor must not be 0.
    float w = ViewWidth, h = ViewHeight, z = ZoomDivisor;
    glOrtho(-w / z, w / z, -h / z, h / z, NearPlane, FarPlane);
}

void TSence::InitGl()
{
    if (!gl_->current)
        return;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glClearColor(ClearColor.r, ClearColor.g, ClearColor.b, ClearColor.a);
    ApplyAmbient();
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &appliedAmbient_.r);
    glViewport(0, 0, GLsizei(ViewWidth), GLsizei(ViewHeight));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ApplyProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);
    glResetPending_ = false;
    // Render, DrawAll and Pick do nothing until this is set.
    gl_->ready = true;
}

// Deleting lists needs the context, so both the caller's word and an open SceneGlScope are
// required; otherwise the lists are only forgotten.
void TSence::ReleaseGl(bool contextCurrent)
{
    if (contextCurrent && gl_->current)
        gl_->Release();
    else
        gl_->Abandon();
}

// The state that calls made outside a frame recorded: they take effect
// from the next frame, as they would on a context that is always current.
void TSence::ApplyRecordedState()
{
    if (glResetPending_) {
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glClearColor(ClearColor.r, ClearColor.g, ClearColor.b, ClearColor.a);
        glDepthFunc(GL_LESS);
        glResetPending_ = false;
    }
    glViewport(0, 0, GLsizei(ViewWidth), GLsizei(ViewHeight));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ApplyProjection();
    // The identity must be loaded before the lights are applied at the end, since their positions
    // go through this matrix.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &appliedAmbient_.r);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, localViewer_ ? 1 : 0);
    if (normalize_)
        glEnable(GL_NORMALIZE);
    if (LastMaterial.made) {
        const MaterialValues& m = LastMaterial.values;
        glMaterialfv(m.face, GL_AMBIENT, m.ambient);
        glMaterialfv(m.face, GL_DIFFUSE, m.diffuse);
        glMaterialfv(m.face, GL_SPECULAR, m.specular);
        glMaterialf(m.face, GL_SHININESS, m.shininess);
        glMaterialfv(m.face, GL_EMISSION, m.emission);
        // The tracked properties are chosen before tracking is enabled, so that the current colour
        // does not overwrite another one. From then on each glColor3f replaces the ambient and
        // diffuse values given above; specular, shininess and emission stay.
        glColorMaterial(LastMaterial.colorFace, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glShadeModel(GL_SMOOTH);
    } else {
        glShadeModel(GL_FLAT);
    }
    for (TLight* light : LightList)
        if (light)
            light->ApplyToGl();
}

void TSence::DrawAll()
{
    if (!gl_->ready || !gl_->current)
        return;
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
    // The scene's glScalef stretches normals along with the vertices; GL brings them back to unit
    // length for lighting.
    glEnable(GL_NORMALIZE);
    SceneGl& gl = *gl_;
    DrawObjects(ObjectList, Scale, Rotation, SkipUnseen, gl);
    DrawListTransformed(SolidTextList, Scale, Rotation, gl);
    DrawListTransformed(FlatTextList, Scale, Rotation, gl);
    // The switches come after the items, so a change of Off shows one frame later: with Off set to
    // 1 between frames, the next frame is still lit and the one after is not.
    for (TLight* light : LightList) {
        if (!light)
            continue;
        if (light->Off)
            light->SwitchOff();
        else
            light->SwitchOn();
    }
}

void TSence::Render()
{
    if (!gl_->ready || !gl_->current)
        return;
    // Lists waiting for deletion go first, now that the context is current.
    gl_->BeginFrame();
    ApplyRecordedState();
    // Clears with the colour GL already holds; the call after it hands over ClearColor for the
    // next frame.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(ClearColor.r, ClearColor.g, ClearColor.b, ClearColor.a);
    DrawAll();
    glFlush();
}

// Names are index + 1 and null entries still use up theirs, so a name always leads back to the
// same list position. The objects are all drawn without the view volume test. glLoadName needs an
// entry on the name stack, which Pick pushes.
void TSence::DrawNamed()
{
    SceneGl& gl = *gl_;
    for (size_t i = 0; i < ObjectList.size(); ++i) {
        glLoadName(GLuint(i + 1));
        if (ObjectList[i])
            ObjectList[i]->DrawTransformed(gl);
    }
}

void TSence::MarkPicked(const GLuint* buffer)
{
    // A hit record holds the number of names, the smallest and largest depth, then the names. With
    // one name on the stack, index 3 is the name in the first record. Name 3 selects
    // ObjectList[2]; name 0 matches nothing and so deselects every object.
    GLuint name = buffer[3];
    for (size_t i = 0; i < ObjectList.size(); ++i) {
        TOGLObject* obj = ObjectList[i];
        if (!obj)
            continue;
        if (i + 1 == name) {
            obj->Selected = 1;
            obj->HighlightColor.r = obj->HighlightColor.g = obj->HighlightColor.b = 0.9f;
        } else {
            obj->Selected = 0;
        }
    }
}

void TSence::Pick(int x, int y, int borderOffset)
{
    if (!gl_->ready || !gl_->current)
        return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // GL wants the buffer before selection mode is entered. Each record takes four values here, so
    // 512 entries hold 128 hits.
    glSelectBuffer(kSelectBufferSize, SelectBuffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    // A placeholder: glLoadName replaces the top of the stack and is an error on an empty one.
    glPushName(~GLuint(0));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // GL counts y from the bottom: in a viewport 600 high, y = 100 with no offset becomes 500. The
    // pick matrix must come before the projection so that it enlarges the one pixel after
    // projecting.
    gluPickMatrix(x, viewport[3] - (y + borderOffset), 1, 1, viewport);
    ApplyProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    DrawNamed();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // Leaving selection mode returns the hit count and completes the records, so the buffer may be
    // read only after this call.
    GLint hits = glRenderMode(GL_RENDER);
    // Without a hit GL writes no record and the buffer still holds the previous pick. Zeroing it
    // makes MarkPicked see name 0.
    if (hits == 0)
        std::memset(SelectBuffer, 0, sizeof SelectBuffer);
    MarkPicked(SelectBuffer);
    glFlush();
    // The view fields take the size of the viewport read at the start, and the projection is
    // rebuilt from them. The modelview matrix is left selected, as the drawing code expects.
    Resize(float(viewport[2]), float(viewport[3]));
    glViewport(0, 0, GLsizei(ViewWidth), GLsizei(ViewHeight));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ApplyProjection();
    glMatrixMode(GL_MODELVIEW);
}

} // namespace tesmora
