/*
 * Paints user interface images in code and lists them as named designs, each pairing a name with a
 * function that takes a font and returns a finished Bitmap. Drawing goes back to front: shadows,
 * grown darker copies that act as outlines, gradient bodies, then translucent white gloss, so the
 * order of the Fill calls decides what stays visible. Buttons, lettering and role badges share
 * helpers, while much of the remaining artwork is placed by fixed pixel coordinates. AllSprites
 * only builds and sorts the table; painting happens when an entry's function is called.
 */
#include "Sprites.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace atlas {

namespace {

const Rgba kShadow = Hex("#00000055");
const Rgba kWhite = Hex("#ffffff");

// --- Shared pieces -------------------------------------------------------------------------

// A glossy rounded button: drop shadow, a darker lower edge for depth, a gradient body, a
// soft highlight on the upper half and a thin outline.
void GlossyBox(Bitmap& b, Vec2 c, Vec2 half, float radius, Rgba top, Rgba bottom, Rgba edge) {
    // A wide button has half.y = 58, so depth is 6.96; low boxes keep at least 4 pixels. Taking
    // half the depth off the body's half height and raising its centre equally leaves the top edge
    // at c.y - half.y.
    const float depth = std::max(4.0f, half.y * 0.12f);
    const Shape body = RoundedBox(c - Vec2(0, depth * 0.5f), half - Vec2(0, depth * 0.5f), radius);
    const Shape base = RoundedBox(c + Vec2(0, depth * 0.5f) - Vec2(0, depth * 0.5f),
                                  half - Vec2(0, depth * 0.5f), radius);
    // With depth 6.96 this slab ends at c.y + 61.48 and the body at c.y + 51.04; the 10.44 pixels
    // between them show as the button's side.
    const Shape lower = Translate(base, {0, depth});
    b.Shadow(Union(body, lower), {0, depth * 0.6f}, depth * 2.0f, kShadow);
    b.Fill(Grow(Union(body, lower), 2.5f), Darker(edge, 0.35f));
    b.Fill(lower, edge);
    const float y0 = c.y - half.y;
    b.Fill(body, VerticalGradient(y0, c.y + half.y - depth, top, bottom));
    const float inset = std::max(5.0f, radius * 0.22f);
    // For half.y = 58 this is 54.52 * 0.42 = 22.9, so the gloss runs from 8.8 to 54.6 pixels below
    // the top of a 109 pixel body, ending at its middle.
    const Vec2 glossHalf(half.x - inset - radius * 0.25f, (half.y - depth * 0.5f) * 0.42f);
    const Shape gloss =
        RoundedBox({c.x, y0 + inset + glossHalf.y}, glossHalf, std::max(2.0f, radius - inset));
    b.Fill(gloss, VerticalGradient(y0 + inset, y0 + inset + glossHalf.y * 2,
                                   WithAlpha(kWhite, 0.55f), WithAlpha(kWhite, 0.05f)));
}

// A round glossy button face.
void RoundButton(Bitmap& b, Vec2 c, float r, Rgba top, Rgba bottom, Rgba edge) {
    // Both discs lose depth / 2 in radius and are moved by depth / 2 in opposite directions, so
    // together they reach exactly from c.y - r to c.y + r.
    const float depth = r * 0.08f;
    const Shape face = Circle(c - Vec2(0, depth * 0.5f), r - depth * 0.5f);
    const Shape lower = Circle(c + Vec2(0, depth * 0.5f), r - depth * 0.5f);
    b.Shadow(Union(face, lower), {0, depth}, r * 0.16f, kShadow);
    b.Fill(Grow(Union(face, lower), 2.5f), Darker(edge, 0.35f));
    b.Fill(lower, edge);
    b.Fill(face, VerticalGradient(c.y - r, c.y + r, top, bottom));
    // The overlap of a concentric and a raised circle gives a cap with a curved lower border. It
    // ends 0.78r - 0.62r = 0.16r below c.y, where the gradient is already at its faintest.
    const Shape gloss = Intersect(Circle(c - Vec2(0, depth * 0.5f), r * 0.84f),
                                  Circle(c - Vec2(0, r * 0.62f), r * 0.78f));
    b.Fill(gloss,
           VerticalGradient(c.y - r, c.y, WithAlpha(kWhite, 0.5f), WithAlpha(kWhite, 0.04f)));
}

// How Letters paints a text. The gradient runs from top to bottom over the ink height,
// outlineWidth is in pixels outside the glyph edge, and shadowOffset also sets the blur; zero
// leaves the shadow out.
struct Lettering {
    Rgba top;
    Rgba bottom;
    Rgba outline;
    float outlineWidth;
    float shadowOffset;
};

// Bold lettering with a gradient fill, a thick outline, a drop shadow and a top highlight.
void Letters(Bitmap& b, const Font& font, std::string_view text, Vec2 center, Vec2 maxInk,
             const Lettering& style) {
    // The same height must feed the glyph shape and the ink measurement, because the gradient and
    // the highlight are placed from that measurement.
    const float height = font.FitHeight(text, maxInk);
    const Shape glyphs = font.Line(text, height, center, style.outlineWidth + 4);
    const Vec2 ink = font.InkSize(text, height);
    const float y0 = center.y - ink.y * 0.5f;
    const float y1 = center.y + ink.y * 0.5f;
    // The outline and the shadow lie outside the glyphs and are not part of maxInk, so callers
    // must leave a margin for them.
    const Shape outlined = Grow(glyphs, style.outlineWidth);
    if (style.shadowOffset > 0)
        b.Shadow(outlined, {0, style.shadowOffset}, style.shadowOffset, Hex("#00000066"));
    b.Fill(outlined, style.outline);
    b.Fill(glyphs, VerticalGradient(y0, y1, style.top, style.bottom));
    // Highlight over the upper part of the letters.
    const Shape upper = Intersect(Grow(glyphs, -std::max(1.5f, ink.y * 0.035f)),
                                  [=](Vec2 p) { return p.y - (y0 + ink.y * 0.42f); });
    // The shape is shrunk by 3.5 % of the ink height, at least 1.5 pixels, so a border of the
    // gradient stays visible. The lambda is a half plane, negative above 42 % of the ink height.
    b.Fill(upper, VerticalGradient(y0, y0 + ink.y * 0.42f, WithAlpha(kWhite, 0.45f),
                                   WithAlpha(kWhite, 0.1f)));
}

// A flame: an outer tongue with a small side lick, and a lighter inner core.
Shape FlameShape(Vec2 c, float s) {
    // Maps unit coordinates, y down, to pixels. The tip is at -0.98 and the base at 0.72, so s =
    // 71 puts them 70 pixels above and 51 below c.
    auto P = [&](float x, float y) { return c + s * Vec2(x, y); };
    std::vector<Vec2> v{P(0, 0.72f)};
    // Each curve begins where the previous one ended, so moving a joint means editing two calls.
    // The last curve returns to the first point, a repeat that Polygon tolerates.
    AppendBezier(v, P(0, 0.72f), P(0.58f, 0.72f), P(0.66f, 0.14f), P(0.4f, -0.22f));
    AppendBezier(v, P(0.4f, -0.22f), P(0.26f, -0.42f), P(0.2f, -0.62f), P(0.12f, -0.98f));
    AppendBezier(v, P(0.12f, -0.98f), P(-0.12f, -0.62f), P(-0.34f, -0.5f), P(-0.3f, -0.2f));
    // Turns back from the notch at (-0.3, -0.2) to a second point at (-0.52, -0.44), which forms
    // the side lick.
    AppendBezier(v, P(-0.3f, -0.2f), P(-0.36f, -0.3f), P(-0.44f, -0.36f), P(-0.52f, -0.44f));
    AppendBezier(v, P(-0.52f, -0.44f), P(-0.74f, -0.02f), P(-0.62f, 0.72f), P(0, 0.72f));
    return Polygon(std::move(v));
}

// Colours of a badge: top and bottom are the inner and outer ends of the face's radial gradient,
// and rim fills the 9 pixel band around it.
struct RolePalette {
    Rgba top, bottom, rim;
};

// A role badge: glow ring when selected, the coloured face, a white rim, the icon and a gloss.
// An unselected badge is the same drawing greyed and darkened.
Bitmap RoleBadge(const RolePalette& palette, bool selected,
                 const std::function<void(Bitmap&, Vec2, float)>& icon) {
    const int size = 256;
    const Vec2 c(128, 128);
    const float r = 96;
    Bitmap out(size, size);
    // The glow goes straight onto out, beneath the layer that is composited later, so the disc
    // hides its inner part.
    if (selected) {
        out.Fill(Circle(c, r + 16), Hex("#fff59dcc"), 26.0f);
        out.Fill(Ring(c, r + 13, 5), Hex("#fffde7"));
        out.Fill(Ring(c, r + 13, 5), Hex("#ffd54f80"), 3.0f);
    }
    // A separate layer, with the same size as out because Composite expects equal sizes.
    Bitmap face(size, size);
    face.Shadow(Circle(c, r), {0, 6}, 10, kShadow);
    face.Fill(Circle(c, r + 2.5f), Darker(palette.rim, 0.45f));
    face.Fill(Circle(c, r), palette.rim);
    // The gradient starts 30 pixels above the centre. The face's lowest point is 87 + 30 = 117
    // pixels from there, just past the radius of 116, so the bottom colour is reached at that
    // edge.
    face.Fill(Circle(c, r - 9),
              RadialGradient(c - Vec2(0, 30), r + 20, palette.top, palette.bottom));
    icon(face, c + Vec2(0, 4), r);
    const Shape gloss = Intersect(Circle(c, r - 13), Circle(c - Vec2(0, r * 0.72f), r * 0.7f));
    face.Fill(gloss, VerticalGradient(c.y - r, c.y - r * 0.1f, WithAlpha(kWhite, 0.42f),
                                      WithAlpha(kWhite, 0.02f)));
    // Runs after the icon and the gloss so that they turn grey with the face.
    if (!selected)
        face.Mute(0.82f, 0.18f);
    out.Composite(face);
    return out;
}

// The core is smaller and set lower so that both flames share a base: with r = 96 the inner one
// ends about 56 pixels below c and the outer one about 57.
void FlameIcon(Bitmap& b, Vec2 c, float r) {
    const Shape outer = FlameShape(c + Vec2(0, 6), r * 0.74f);
    const Shape inner = FlameShape(c + Vec2(2, r * 0.3f), r * 0.4f);
    b.Shadow(outer, {0, 4}, 6, Hex("#7f000060"));
    b.Fill(Grow(outer, 5), kWhite);
    b.Fill(outer, VerticalGradient(c.y - r * 0.6f, c.y + r * 0.5f, Hex("#ff7043"), Hex("#d50000")));
    b.Fill(inner, VerticalGradient(c.y - r * 0.1f, c.y + r * 0.5f, Hex("#fff59d"), Hex("#ffb300")));
}

// Joins the two bars before growing them, so the outlines follow the whole cross and do not cut
// through its middle. The white border grows by 5 and the red one by 2, leaving 3 pixels of white
// visible.
void CrossIcon(Bitmap& b, Vec2 c, float r) {
    const float arm = r * 0.56f;
    const float thick = r * 0.21f;
    const Shape cross = Union(RoundedBox(c, {arm, thick}, thick * 0.35f),
                              RoundedBox(c, {thick, arm}, thick * 0.35f));
    b.Shadow(cross, {0, 4}, 6, Hex("#00000040"));
    b.Fill(Grow(cross, 5), kWhite);
    b.Fill(Grow(cross, 2), Hex("#b71c1c"));
    b.Fill(cross, VerticalGradient(c.y - arm, c.y + arm, Hex("#ff5252"), Hex("#d32f2f")));
}

// Stacks a white border, a dark outline and the gradient star, largest first, then lays a smaller
// translucent star on top as the highlight, 2 pixels lower.
void StarIcon(Bitmap& b, Vec2 c, float r) {
    const Shape star = Grow(Star(c, 5, r * 0.6f, r * 0.27f), -3);
    const Shape rounded = Grow(star, 3);
    b.Shadow(rounded, {0, 4}, 6, Hex("#00000050"));
    b.Fill(Grow(rounded, 5), kWhite);
    b.Fill(Grow(rounded, 2), Hex("#e65100"));
    b.Fill(rounded,
           VerticalGradient(c.y - r * 0.6f, c.y + r * 0.5f, Hex("#fff176"), Hex("#ffa000")));
    b.Fill(Grow(Star(c + Vec2(0, 2), 5, r * 0.32f, r * 0.15f), 1), WithAlpha(Hex("#fffde7"), 0.7f));
}

// --- The sprites ---------------------------------------------------------------------------

Bitmap Countdown(const Font& font, std::string_view text, int w, int h, Rgba top, Rgba bottom) {
    Bitmap b(w, h);
    // For a 260 x 300 image the text box is 200 x 230 around y = 141, so it ends at 256. The
    // outline of 14 and shadow offset of 10 bring that to 280, inside the image.
    Letters(b, font, text, {w * 0.5f, h * 0.47f}, {w - 60.0f, h - 70.0f},
            {top, bottom, Hex("#3b1d5e"), 14, 10});
    return b;
}

Bitmap ResultBanner(const Font& font, std::string_view text, int w, int h, Rgba top, Rgba bottom,
                    Rgba tail, bool stars) {
    Bitmap b(w, h);
    // With stars the band starts lower to make room above it: 57.8 instead of 34 for a height of
    // 170.
    const float bandTop = stars ? h * 0.34f : h * 0.2f;
    const float bandBottom = h - 22.0f;
    const float bandH = bandBottom - bandTop;
    const float tailW = 46;
    // Ribbon tails behind the band, each with a notch.
    auto tailShape = [&](bool left) {
        const float x0 = left ? 8.0f : w - 8.0f;
        // The left tail runs from 8 to 78 while the band starts at 46, so 32 pixels stay hidden
        // behind the band and no gap shows.
        const float x1 = left ? 8.0f + tailW + 24 : w - 8.0f - tailW - 24;
        const float yT = bandTop + 16;
        const float yB = bandBottom + 12;
        const float notch = left ? x0 + 20 : x0 - 20;
        // The right tail mirrors the x values and so reverses the winding, which Polygon accepts.
        // It keeps the points by value, so the shape outlives this lambda's locals.
        return Polygon({{x0, yT}, {x1, yT}, {x1, yB}, {x0, yB}, {notch, (yT + yB) * 0.5f}});
    };
    for (bool left : {true, false}) {
        const Shape t = tailShape(left);
        b.Shadow(t, {0, 5}, 8, kShadow);
        b.Fill(Grow(t, 2.5f), Darker(tail, 0.4f));
        b.Fill(t, tail);
    }
    const Shape band =
        RoundedBox({w * 0.5f, bandTop + bandH * 0.5f}, {w * 0.5f - tailW, bandH * 0.5f}, 14);
    b.Shadow(band, {0, 6}, 10, kShadow);
    b.Fill(Grow(band, 3), Darker(tail, 0.45f));
    b.Fill(band, VerticalGradient(bandTop, bandBottom, top, bottom));
    // A pale strip from 8 % to 36 % of the band's height, 10 pixels in from each side.
    b.Fill(
        RoundedBox({w * 0.5f, bandTop + bandH * 0.22f}, {w * 0.5f - tailW - 10, bandH * 0.14f}, 8),
        WithAlpha(kWhite, 0.28f));
    if (stars) {
        const float sy = h * 0.2f + 5;
        const struct { float dx, r; } place[] = {{-70, 22}, {0, 28}, {70, 22}};
        for (const auto& s : place) {
            // The middle star is larger and sits 10 pixels above its neighbours. At h = 170 its
            // centre is y = 35, and 28 + 1.5 + 3 pixels of radius and outline put its top at 2.5.
            const Vec2 c(w * 0.5f + s.dx, sy + (s.dx == 0 ? -4.0f : 6.0f));
            const Shape star = Grow(Star(c, 5, s.r, s.r * 0.45f), 1.5f);
            b.Shadow(star, {0, 3}, 5, kShadow);
            b.Fill(Grow(star, 3), Hex("#e65100"));
            b.Fill(star, VerticalGradient(c.y - s.r, c.y + s.r, Hex("#fff59d"), Hex("#ffb300")));
        }
    }
    // Painted last so that the letters cover the band's strip and any star overlapping it. The box
    // keeps 15 pixels free at each side of the band and 12 above and below.
    Letters(b, font, text, {w * 0.5f, bandTop + bandH * 0.5f}, {w - 2 * tailW - 30.0f, bandH - 24},
            {kWhite, Hex("#fff3e0"), Darker(tail, 0.5f), 4, 3});
    return b;
}

// The box is centred at 68 instead of 70, because the slab and its outline reach down to about 132
// and the shadow falls further.
Bitmap WideButton(Rgba top, Rgba bottom, Rgba edge) {
    Bitmap b(360, 140);
    GlossyBox(b, {180, 68}, {168, 58}, 40, top, bottom, edge);
    return b;
}

// Builds the coin from discs of falling radius: a dark one moved down 5 for thickness, the 68
// pixel rim and the 60 pixel face. The font is unused, but the parameter lets the function fit the
// sprite table.
Bitmap Coin(const Font&) {
    Bitmap b(160, 160);
    const Vec2 c(80, 78);
    b.Shadow(Circle(c, 66), {0, 6}, 10, kShadow);
    b.Fill(Circle(c + Vec2(0, 5), 68), Hex("#b26a00"));
    b.Fill(Circle(c, 68), Hex("#f9a825"));
    b.Fill(Circle(c, 60), RadialGradient(c - Vec2(14, 18), 80, Hex("#fff59d"), Hex("#ffb300")));
    b.Fill(Ring(c, 48, 3), Hex("#f57f1799"));
    const Shape star = Grow(Star(c + Vec2(0, 2), 5, 34, 15), 2);
    // Painted before the star's outline, which covers all but a thin light sliver along the upper
    // edges.
    b.Fill(Translate(Grow(star, 2), {0, -2}), WithAlpha(kWhite, 0.8f));
    b.Fill(Grow(star, 1.5f), Hex("#c25e00"));
    b.Fill(star, VerticalGradient(c.y - 34, c.y + 30, Hex("#ffa000"), Hex("#ef6c00")));
    b.Fill(Intersect(Circle(c, 56), Circle(c - Vec2(20, 36), 40)), WithAlpha(kWhite, 0.35f), 3);
    return b;
}

// Adds teeth to a disc by rotating one upright tooth about c in equal steps, 45 degrees for 8
// teeth, and cuts the hole last so that no tooth can fill it.
Shape Gear(Vec2 c, float radius, int teeth, float toothLength, float holeRadius) {
    Shape gear = Circle(c, radius);
    for (int i = 0; i < teeth; ++i) {
        const float angle = 360.0f * float(i) / float(teeth);
        // With radius 30 and toothLength 16 the tooth reaches from 24.4 to 48.4 pixels from c;
        // starting inside the disc avoids a seam.
        gear = Union(gear, Rotate(RoundedBox(c - Vec2(0, radius + toothLength * 0.4f),
                                             {radius * 0.22f, toothLength * 0.75f}, 4),
                                  c, angle));
    }
    return Subtract(gear, Circle(c, holeRadius));
}

Bitmap Setup(const Font&) {
    Bitmap b(160, 160);
    const Vec2 c(80, 78);
    RoundButton(b, c, 72, Hex("#90caf9"), Hex("#1e88e5"), Hex("#1565c0"));
    const Shape gear = Gear(c - Vec2(0, 2), 30, 8, 16, 12);
    b.Fill(Translate(gear, {0, 4}), Hex("#0d47a180"), 3);
    // Growing the gear also narrows its hole from 12 to 9, so the dark outline appears around the
    // inside as well.
    b.Fill(Grow(gear, 3), Hex("#0d47a1"));
    b.Fill(gear, VerticalGradient(c.y - 46, c.y + 46, kWhite, Hex("#e3f2fd")));
    return b;
}

Bitmap Finger(const Font&) {
    Bitmap b(200, 200);
    const float k = 8;
    Shape hand = Capsule({92, 54}, {92, 112}, 17);                            // index finger
    hand = SmoothUnion(hand, RoundedBox({114, 146}, {44, 36}, 26), k);        // palm
    // The folded fingers blend over half the distance used for the palm and thumb, which keeps the
    // grooves between them sharper.
    hand = SmoothUnion(hand, Capsule({122, 104}, {122, 124}, 14), k * 0.5f);  // folded fingers
    hand = SmoothUnion(hand, Capsule({146, 108}, {146, 128}, 13), k * 0.5f);
    hand = SmoothUnion(hand, Capsule({167, 116}, {165, 134}, 12), k * 0.5f);
    hand = SmoothUnion(hand, Capsule({82, 152}, {58, 124}, 15), k);  // thumb
    // Tap ripples above the fingertip.
    for (const float r : {26.0f, 40.0f}) {
        // An arc of 80 degrees centred on straight up. The ripples come before the hand, whose
        // white border starts at y = 28 and covers the end of the inner ripple's outline at y =
        // 30.
        const Shape arc = Arc({92, 50}, r, 3.5f, -90, 40);
        b.Fill(Grow(arc, 2.5f), Hex("#5d4037"));
        b.Fill(arc, kWhite);
    }
    b.Shadow(hand, {4, 6}, 10, kShadow);
    b.Fill(Grow(hand, 9), kWhite);
    b.Fill(Grow(hand, 4), Hex("#5d4037"));
    b.Fill(hand, VerticalGradient(30, 185, Hex("#ffe7cc"), Hex("#f2b884")));
    // Draws creases over the merged hand. These capsules repeat the coordinates used when building
    // it, so move both together.
    b.Fill(Outline(Capsule({122, 104}, {122, 124}, 14), 1.2f), Hex("#c98b5a"));
    b.Fill(Outline(Capsule({146, 108}, {146, 128}, 13), 1.2f), Hex("#c98b5a"));
    b.Fill(RoundedBox({92, 52}, {8, 7}, 6), WithAlpha(kWhite, 0.6f));  // nail shine
    return b;
}

Bitmap BarBackground(const Font&) {
    Bitmap b(400, 48);
    // The half height equals the radius, giving round ends. BarFill uses the same box so that the
    // two images line up; the 2.5 pixel outline leaves 1.5 pixels to the image border.
    const Shape track = RoundedBox({200, 24}, {196, 20}, 20);
    b.Fill(Grow(track, 2.5f), Hex("#1a1030"));
    b.Fill(track, VerticalGradient(4, 44, Hex("#2b2140"), Hex("#4a3b6b")));
    // The half plane keeps only the part above y = 14, the track's top 10 pixels.
    b.Fill(Intersect(track, [](Vec2 p) { return p.y - 14; }),
           Hex("#00000040"));  // inner shadow at the top
    return b;
}

Bitmap BarFill(const Font&) {
    Bitmap b(400, 48);
    const Shape fill = RoundedBox({200, 24}, {196, 20}, 20);
    b.Fill(Grow(fill, 1.5f), Hex("#1b5e20"));
    b.Fill(fill, VerticalGradient(4, 44, Hex("#b9f6ca"), Hex("#00c853")));
    // A highlight strip from y = 8 to 20, set in 12 pixels from each end of the bar.
    b.Fill(RoundedBox({200, 14}, {184, 6}, 6), WithAlpha(kWhite, 0.45f));
    return b;
}

Bitmap Panel(const Font&) {
    Bitmap b(400, 400);
    const Shape outer = RoundedBox({200, 198}, {188, 186}, 40);
    b.Shadow(outer, {0, 8}, 14, kShadow);
    b.Fill(Grow(outer, 3), Hex("#283593"));
    b.Fill(outer, VerticalGradient(10, 390, Hex("#7986cb"), Hex("#3949ab")));
    const Shape inner = RoundedBox({200, 204}, {170, 166}, 28);
    // The blurred copy sits 3 pixels higher than the inner sheet, so its dark edge shows mainly
    // along the top and makes the sheet look sunken.
    b.Fill(Translate(inner, {0, -3}), Hex("#1a237e80"), 3);
    b.Fill(inner, VerticalGradient(38, 370, Hex("#fffdf5"), Hex("#ffe9b8")));
    b.Fill(RoundedBox({200, 24}, {150, 6}, 6), WithAlpha(kWhite, 0.35f));
    return b;
}

Bitmap Toggle(const Font& font, bool on) {
    Bitmap b(200, 100);
    const Shape pill = RoundedBox({100, 50}, {92, 40}, 40);
    b.Shadow(pill, {0, 4}, 8, kShadow);
    b.Fill(Grow(pill, 3), on ? Hex("#1b5e20") : Hex("#424242"));
    b.Fill(pill, on ? VerticalGradient(10, 90, Hex("#69f0ae"), Hex("#00a152"))
                    : VerticalGradient(10, 90, Hex("#9e9e9e"), Hex("#616161")));
    b.Fill(Intersect(pill, [](Vec2 p) { return p.y - 24; }), Hex("#00000030"));
    // Knob and word swap sides with the state. When on, the text box ends at 105 and its outline
    // at 108, while the knob starts at 150 - 34 = 116.
    const Vec2 knob(on ? 150.0f : 50.0f, 50);
    Letters(b, font, on ? "ON" : "OFF", {on ? 70.0f : 130.0f, 50}, {70, 32},
            {kWhite, Hex("#f5f5f5"), on ? Hex("#1b5e20") : Hex("#424242"), 3, 0});
    b.Shadow(Circle(knob, 34), {0, 4}, 6, Hex("#00000066"));
    b.Fill(Circle(knob, 34), VerticalGradient(16, 84, kWhite, Hex("#e0e0e0")));
    b.Fill(Ring(knob, 33, 1.2f), Hex("#bdbdbd"));
    return b;
}

Bitmap Knob(const Font&) {
    Bitmap b(100, 100);
    const Vec2 c(50, 48);
    b.Shadow(Circle(c, 38), {0, 5}, 8, Hex("#00000066"));
    // Two pixels larger than the white disc above it, which leaves a thin grey rim.
    b.Fill(Circle(c, 40), Hex("#9e9e9e"));
    b.Fill(Circle(c, 38), VerticalGradient(10, 86, kWhite, Hex("#e0e0e0")));
    b.Fill(Intersect(Circle(c, 32), Circle(c - Vec2(0, 20), 26)), WithAlpha(kWhite, 0.8f));
    return b;
}

Bitmap Close(const Font&) {
    Bitmap b(160, 160);
    const Vec2 c(80, 78);
    RoundButton(b, c, 70, Hex("#ff8a80"), Hex("#e53935"), Hex("#b71c1c"));
    // Both bars turn about their own centre, 3 pixels above the button's, so they cross exactly
    // there.
    const Shape x = Union(Rotate(RoundedBox(c - Vec2(0, 3), {34, 10}, 9), c - Vec2(0, 3), 45),
                          Rotate(RoundedBox(c - Vec2(0, 3), {34, 10}, 9), c - Vec2(0, 3), -45));
    b.Fill(Translate(x, {0, 4}), Hex("#7f000080"), 3);
    b.Fill(Grow(x, 3), Hex("#8e0000"));
    b.Fill(x, kWhite);
    return b;
}

Bitmap Start(const Font& font) {
    Bitmap b(360, 140);
    // Same box and colours as the ui_btn_green entry; change both to keep the buttons alike.
    GlossyBox(b, {180, 68}, {168, 58}, 40, Hex("#b9f6ca"), Hex("#2e7d32"), Hex("#1b5e20"));
    // Growing the triangle by 3 rounds its corners. With its outline it ends near x = 96.5, and
    // the text box starts at 214 - 90 = 124.
    const Shape play = Grow(Polygon({{52, 42}, {52, 88}, {90, 65}}), 3);
    b.Fill(Grow(play, 3.5f), Hex("#1b5e20"));
    b.Fill(play, kWhite);
    Letters(b, font, "START", {214, 64}, {180, 54}, {kWhite, Hex("#f1f8e9"), Hex("#1b5e20"), 5, 3});
    return b;
}

Bitmap Flag(const Font&) {
    Bitmap b(200, 200);
    const float x0 = 58, x1 = 184, y0 = 30, y1 = 112;
    // The cloth waves: rows shift with a sine of the distance from the pole.
    auto wave = [=](Vec2 p) {
        // One full sine period over the cloth's 126 pixels. Subtracting from the sampled y moves
        // the drawing down: a quarter of the way along, the cloth hangs 8 pixels lower.
        return Vec2(
            p.x, p.y - 8.0f * std::sin((p.x - x0) / (x1 - x0) * 2.0f * std::numbers::pi_v<float>));
    };
    const Shape cloth = [=](Vec2 p) {
        const Vec2 q = wave(p);
        // The warp steepens the distance by up to 8 % along the top and bottom edges, so scaling
        // by 0.9 brings it back near one per pixel. The edge itself, at zero, does not move.
        return RoundedBox({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f},
                          {(x1 - x0) * 0.5f, (y1 - y0) * 0.5f}, 4)(q) *
               0.9f;
    };
    const Shape pole = Capsule({50, 26}, {50, 186}, 6);
    b.Shadow(Union(cloth, pole), {4, 5}, 8, kShadow);
    b.Fill(Grow(pole, 2.5f), Hex("#37474f"));
    b.Fill(pole, VerticalGradient(20, 190, Hex("#cfd8dc"), Hex("#78909c")));
    b.Fill(Grow(cloth, 3), Hex("#212121"));
    // Six columns of 21 pixels; rows are 20.58 high, so the 82 pixel cloth holds almost exactly
    // four.
    const float cell = (x1 - x0) / 6.0f;
    b.Fill(cloth, [=](Vec2 p) {
        // Uses the same warp as the cloth, so the squares bend with its edges.
        const Vec2 q = wave(p);
        // floor, not truncation, keeps columns even left of x0: half a pixel outside gives -1
        // instead of 0. A negative odd sum leaves remainder -1, which still counts as dark.
        const int cx = int(std::floor((q.x - x0) / cell));
        const int cy = int(std::floor((q.y - y0) / (cell * 0.98f)));
        // Varies between 0.72 and 1 with the slope of the wave, which suggests folds in the cloth.
        const float shade =
            0.86f + 0.14f * std::cos((p.x - x0) / (x1 - x0) * 2.0f * std::numbers::pi_v<float>);
        return ((cx + cy) % 2 == 0) ? Rgba(shade, shade, shade, 1)
                                    : Rgba(0.13f * shade, 0.13f * shade, 0.15f * shade, 1);
    });
    b.Fill(Circle({50, 22}, 10), Hex("#e65100"));
    b.Fill(Circle({50, 22}, 8), RadialGradient({47, 19}, 10, Hex("#fff59d"), Hex("#ffb300")));
    return b;
}

Bitmap Purple(const Font&) {
    Bitmap b(200, 200);
    GlossyBox(b, {100, 98}, {88, 86}, 40, Hex("#d1a8ff"), Hex("#7b1fa2"), Hex("#4a148c"));
    return b;
}

Bitmap Music(const Font&) {
    Bitmap b(160, 160);
    const Vec2 c(80, 78);
    RoundButton(b, c, 72, Hex("#ce93d8"), Hex("#8e24aa"), Hex("#6a1b9a"));
    // The note uses absolute coordinates, so changing c moves the button but not the note.
    Shape note = Union(Rotate(RoundedBox({58, 104}, {15, 11}, 10), {58, 104}, -20),
                       Rotate(RoundedBox({104, 96}, {15, 11}, 10), {104, 96}, -20));
    note = Union(note, RoundedBox({70, 72}, {4, 32}, 2));
    note = Union(note, RoundedBox({116, 64}, {4, 32}, 2));
    // The slanted beam's ends match the outer edges of the stems, x = 66 and x = 120, so they join
    // without a step.
    note = Union(note, Polygon({{66, 40}, {120, 28}, {120, 46}, {66, 58}}));
    b.Fill(Translate(note, {0, 4}), Hex("#4a148c80"), 3);
    b.Fill(Grow(note, 3), Hex("#4a148c"));
    b.Fill(note, VerticalGradient(28, 118, kWhite, Hex("#f3e5f5")));
    return b;
}

Bitmap Vibrate(const Font&) {
    Bitmap b(160, 160);
    const Vec2 c(80, 78);
    RoundButton(b, c, 72, Hex("#ffcc80"), Hex("#fb8c00"), Hex("#e65100"));
    // The cut-out is centred 4 pixels above the body, leaving a frame of 8 pixels at the top and
    // 16 at the bottom.
    const Shape phone =
        Subtract(RoundedBox(c - Vec2(0, 2), {22, 36}, 8), RoundedBox(c - Vec2(0, 6), {15, 24}, 3));
    const Shape button = Circle(c + Vec2(0, 27), 3.5f);
    // Directions 180 and 0 put mirrored arcs left and right of the phone; the outer pair below has
    // radius 48 and a slightly narrower angle.
    Shape waves =
        Union(Arc(c - Vec2(0, 2), 36, 3.5f, 180, 30), Arc(c - Vec2(0, 2), 36, 3.5f, 0, 30));
    waves = Union(
        waves, Union(Arc(c - Vec2(0, 2), 48, 3.5f, 180, 26), Arc(c - Vec2(0, 2), 48, 3.5f, 0, 26)));
    const Shape icon = Union(Union(phone, button), waves);
    b.Fill(Translate(icon, {0, 4}), Hex("#bf360c80"), 3);
    b.Fill(Grow(icon, 3), Hex("#bf360c"));
    b.Fill(icon, kWhite);
    return b;
}

}  // namespace

// The badge entries capture their palettes by copy because these locals are gone when the
// functions run. In the badge names the last digit is 0 for selected and 1 for unselected.
std::vector<SpriteDesign> AllSprites() {
    const RolePalette fire{Hex("#ffb74d"), Hex("#f4511e"), Hex("#ffffff")};
    const RolePalette doctor{Hex("#ffffff"), Hex("#b2ebf2"), Hex("#ffffff")};
    const RolePalette police{Hex("#64b5f6"), Hex("#1a3c9c"), Hex("#ffffff")};
    std::vector<SpriteDesign> all = {
        {"ui_Purple", Purple},
        {"ui_bar_bg", BarBackground},
        {"ui_bar_fill", BarFill},
        {"ui_btn_blue",
         [](const Font&) { return WideButton(Hex("#90caf9"), Hex("#1e88e5"), Hex("#0d47a1")); }},
        {"ui_btn_green",
         [](const Font&) { return WideButton(Hex("#b9f6ca"), Hex("#2e7d32"), Hex("#1b5e20")); }},
        {"ui_btn_orange",
         [](const Font&) { return WideButton(Hex("#ffe0b2"), Hex("#f57c00"), Hex("#bf360c")); }},
        {"ui_close", Close},
        {"ui_coin", Coin},
        {"ui_complete",
         [](const Font& f) {
             return ResultBanner(f, "LEVEL COMPLETE!", 400, 170, Hex("#ffe082"), Hex("#ff8f00"),
                                 Hex("#ef6c00"), true);
         }},
        {"ui_fail",
         [](const Font& f) {
             return ResultBanner(f, "FAILED", 320, 130, Hex("#ef9a9a"), Hex("#c62828"),
                                 Hex("#8e1c1c"), false);
         }},
        {"ui_finger", Finger},
        {"ui_flag", Flag},
        {"ui_go",
         [](const Font& f) {
             return Countdown(f, "GO!", 400, 260, Hex("#ccff90"), Hex("#2e9e3a"));
         }},
        {"ui_knob", Knob},
        {"ui_music", Music},
        {"ui_one",
         [](const Font& f) { return Countdown(f, "1", 260, 300, Hex("#fff59d"), Hex("#7cb342")); }},
        {"ui_panel", Panel},
        {"ui_role_0_0", [fire](const Font&) { return RoleBadge(fire, true, FlameIcon); }},
        {"ui_role_0_1", [fire](const Font&) { return RoleBadge(fire, false, FlameIcon); }},
        {"ui_role_1_0", [doctor](const Font&) { return RoleBadge(doctor, true, CrossIcon); }},
        {"ui_role_1_1", [doctor](const Font&) { return RoleBadge(doctor, false, CrossIcon); }},
        {"ui_role_2_0", [police](const Font&) { return RoleBadge(police, true, StarIcon); }},
        {"ui_role_2_1", [police](const Font&) { return RoleBadge(police, false, StarIcon); }},
        {"ui_setup", Setup},
        {"ui_start", Start},
        {"ui_three",
         [](const Font& f) { return Countdown(f, "3", 260, 300, Hex("#ffab91"), Hex("#e53935")); }},
        {"ui_toggle_off", [](const Font& f) { return Toggle(f, false); }},
        {"ui_toggle_on", [](const Font& f) { return Toggle(f, true); }},
        {"ui_two",
         [](const Font& f) { return Countdown(f, "2", 260, 300, Hex("#fff176"), Hex("#fb8c00")); }},
        {"ui_vibrate", Vibrate},
    };
    // Makes the result independent of the order above. The comparison is by character code, so
    // ui_Purple comes before the lower-case names.
    std::sort(all.begin(), all.end(),
              [](const SpriteDesign& a, const SpriteDesign& b) { return a.name < b.name; });
    return all;
}

}  // namespace atlas
