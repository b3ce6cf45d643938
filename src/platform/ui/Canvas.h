#pragma once
// Canvas: the root of a screen-space overlay. Its children are laid out in canvas units on a
// reference resolution and scaled to the screen.
#include <string_view>

#include "../engine/Component.h"
#include "../engine/Math.h"
#include "Rect.h"

namespace engine {

enum class CanvasScaleMode {
    ConstantPixelSize = 0,    // one canvas unit = scaleFactor screen pixels
    ScaleWithScreenSize = 1,  // the reference resolution is fitted to the screen (match below)
};

class Canvas final : public ComponentOf<Canvas> {
public:
    static constexpr std::string_view kTypeName = "Canvas";
    Canvas();
    ~Canvas() override;
    void Fields(FieldVisitor& visitor) override;

    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    /// Canvas units the layout is designed for (portrait phone by default).
    Vector2 referenceResolution{1080, 1920};
    /// 0 fits the width, 1 the height, in between blends them on a log scale.
    float matchWidthOrHeight = 0;
    /// Screen pixels per canvas unit in ConstantPixelSize mode.
    float constantScaleFactor = 1;
    /// Canvas units per sprite pixel at pixelsPerUnit 100 is referencePixelsPerUnit / 100.
    float referencePixelsPerUnit = 100;
    /// Canvases draw in ascending order (later on top); ties in scene order.
    int sortingOrder = 0;

    /// Screen pixels per canvas unit for the current screen size.
    float scaleFactor() const;
    /// The canvas's own size in canvas units (the screen divided by the scale factor).
    Vector2 size() const;
    /// size() for a screen of `screenSize` pixels (the layout pass knows its screen).
    Vector2 SizeOn(Vector2 screenSize) const { return screenSize / ScaleFactorFor(screenSize); }
    /// The canvas rectangle in canvas units: lower-left corner at (0, 0).
    Rect rect() const { return {0, 0, size().x, size().y}; }
    /// Whether no ancestor holds a Canvas: only root canvases lay out and draw their subtree.
    bool isRootCanvas() const;

    /// The scale factor for a screen (pixels) and this canvas's settings.
    float ScaleFactorFor(Vector2 screenSize) const {
        // Equal inputs give the factor worked out before (a NaN input never compares equal);
        // inline: the layout pass asks every root canvas every frame.
        if (scaleKnown_ && scaleInputs_ == ScaleInputs{screenSize, scaleMode, referenceResolution,
                                                       matchWidthOrHeight, constantScaleFactor})
            return scale_;
        return UpdateScaleFactor(screenSize);
    }

private:
    float UpdateScaleFactor(Vector2 screenSize) const;
    float ComputeScaleFactor(Vector2 screenSize) const;
    // The last factor worked out and what it was worked out from: the layout asks for the
    // size every frame, and the screen and settings rarely change.
    struct ScaleInputs {
        Vector2 screen{0, 0};
        CanvasScaleMode mode = CanvasScaleMode::ScaleWithScreenSize;
        Vector2 reference{0, 0};
        float match = 0;
        float constant = 0;
        bool operator==(const ScaleInputs&) const = default;
    };
    mutable bool scaleKnown_ = false;
    mutable ScaleInputs scaleInputs_;
    mutable float scale_ = 1;
};

}  // namespace engine
