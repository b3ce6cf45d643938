// The race as drawn: the display's buttons and texts where their rectangles are, the countdown
// showing its sprite, and a rendered race that plays exactly as a headless one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <SDL.h>

#include "KeyShortcuts.h"
#include "ScreenshotWorld.h"
#include "core/Game.h"
#include "platform/engine/Application.h"
#include "platform/engine/Scene.h"
#include "platform/render/WindowedLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "racers/Charactor.h"
#include "support/TransformExtensions.h"
#include "ui/GameRegistration.h"

namespace {

using engine::Color;
using engine::Rect;
using engine::Screenshot;
using engine::Vector2;

constexpr float kDt = 1.0f / 60.0f;

class RaceScreenshotTest : public ScreenshotWorld {
protected:
    RaceScreenshotTest() : ScreenshotWorld(270, 480) {}

    void SetUp() override {
        ScreenshotWorld::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(scene().LoadScene("Scenes/Game"));
        for (; setupSteps_ < 30 && Display() == nullptr; ++setupSteps_)
            Step(1, kDt);
        ASSERT_NE(Display(), nullptr) << "no race display";
        Step(5, kDt);  // the display has started: texts written, roles laid out
        setupSteps_ += 5;
    }
    int setupSteps_ = 0;  // steps of kDt SetUp took
    engine::GameObject* Display() {
        racer::Game* game = racer::Game::Instance();
        return game != nullptr ? game->main_ui.get() : nullptr;
    }
    engine::GameObject& Child(std::string_view name) {
        engine::Transform* t =
            racer::TransformExtensions::GetChildByName(Display()->transform(), name);
        EXPECT_NE(t, nullptr) << name;
        return t->gameObject();
    }
    /// Points on a grid inside `r` (away from its edges).
    static std::vector<Vector2> Inside(const Rect& r, int n = 5) {
        std::vector<Vector2> points;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                points.push_back({r.x + r.width * (0.15f + 0.7f * float(i) / float(n - 1)),
                                  r.y + r.height * (0.15f + 0.7f * float(j) / float(n - 1))});
        return points;
    }
    /// The share of an image's opaque texels whose screen pixel shows the texel's colour (by the
    /// drawn colour and opacity, over what `under` shows there).
    static float SpriteMatch(const Screenshot& frame, const Screenshot& under,
                             const engine::UiDrawItem& item, const engine::Sprite& sprite) {
        const auto* image = dynamic_cast<const engine::Image*>(item.graphic.get());
        const engine::Image::Quad quad = image->DrawQuad(item.screenRect);
        int opaque = 0, matching = 0;
        for (int ty = 2; ty < sprite.height() - 2; ty += std::max(1, sprite.height() / 24)) {
            for (int tx = 2; tx < sprite.width() - 2; tx += std::max(1, sprite.width() / 24)) {
                const Color texel = sprite.PixelAt(tx, ty);
                // Only texels inside a solid area: filtering blends edges.
                if (texel.a < 0.999f || sprite.PixelAt(tx - 2, ty).a < 0.999f ||
                    sprite.PixelAt(tx + 2, ty).a < 0.999f ||
                    sprite.PixelAt(tx, ty - 2).a < 0.999f ||
                    sprite.PixelAt(tx, ty + 2).a < 0.999f) {
                    continue;
                }
                const float u = (float(tx) + 0.5f) / float(sprite.width());
                const float v = 1.0f - (float(ty) + 0.5f) / float(sprite.height());
                const Vector2 at(quad.rect.x + u * quad.rect.width,
                                 quad.rect.y + v * quad.rect.height);
                const Color back = under.At(int(at.x), int(at.y));
                const Color want = back * (1.0f - item.color.a) + texel * item.color * item.color.a;
                ++opaque;
                if (!Differs(frame.At(int(at.x), int(at.y)), want, 0.16f))
                    ++matching;
            }
        }
        return opaque > 0 ? float(matching) / float(opaque) : 0.0f;
    }
};

TEST_F(RaceScreenshotTest, DisplayButtonsAndGoldAreDrawnWhereTheirRectanglesSay) {
    renderer().settings().drawUi = false;
    const Screenshot world = Frame();
    renderer().settings().drawUi = true;
    const Screenshot frame = Frame();
    const std::vector<engine::UiDrawItem> items = engine::UiLayout::DrawList(scene());

    engine::Transform* gold =
        racer::TransformExtensions::GetChildByName(Child("user").transform(), "GoldText");
    ASSERT_NE(gold, nullptr);
    for (const char* name : {"role_0", "role_1", "role_2", "StartButton", "GoldText"}) {
        SCOPED_TRACE(name);
        engine::GameObject& object =
            std::string_view(name) == "GoldText" ? gold->gameObject() : Child(name);
        const engine::UiDrawItem* item = Drawn(items, object);
        ASSERT_NE(item, nullptr) << "not drawn";
        // The drawn rectangle is the element's own (its scale tweens included).
        const Rect rect = engine::UiLayout::ScreenRect(object);
        EXPECT_NEAR(item->screenRect.x, rect.x, 0.5f);
        EXPECT_NEAR(item->screenRect.width, rect.width, 0.5f);
        int changed = 0;
        const std::vector<Vector2> points = Inside(rect);
        for (const Vector2 p : points)
            changed += Differs(frame.At(int(p.x), int(p.y)), world.At(int(p.x), int(p.y))) ? 1 : 0;
        // Images cover their rectangle; a text only where its strokes are.
        const bool isText = std::string_view(name) == "GoldText";
        EXPECT_GE(changed, isText ? 3 : int(points.size() * 6 / 10)) << changed << " changed";
        if (!isText) {
            const auto* image = dynamic_cast<const engine::Image*>(item->graphic.get());
            ASSERT_TRUE(image && image->sprite);
            EXPECT_GT(SpriteMatch(frame, world, *item, *image->sprite), 0.8f);
        }
    }
    // Where no element lies, the interface leaves the 3D frame alone.
    int untouched = 0;
    for (int y = 4; y < frame.height(); y += 9) {
        for (int x = 4; x < frame.width(); x += 9) {
            bool covered = false;
            for (const engine::UiDrawItem& item : items) {
                const Rect r = item.screenRect;
                covered = covered ||
                          (x >= r.x - 2 && x <= r.xMax() + 2 && y >= r.y - 2 && y <= r.yMax() + 2);
            }
            if (covered)
                continue;
            ++untouched;
            EXPECT_FALSE(Differs(frame.At(x, y), world.At(x, y), 0.01f)) << x << "," << y;
        }
    }
    EXPECT_GT(untouched, 100);
}

TEST_F(RaceScreenshotTest, CountdownShowsItsSprite) {
    engine::Button* start = Child("StartButton").GetComponent<engine::Button>();
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->Click());
    engine::GameObject& count = Child("CountImage");
    auto* image = count.GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    // Until "ui_two" has faded nearly all the way in.
    for (int i = 0; i < 240; ++i) {
        Step(1, kDt);
        if (image->sprite && image->sprite->name() == "ui_two" && image->alpha() > 0.96f &&
            count.activeInHierarchy())
            break;
    }
    ASSERT_TRUE(image->sprite && image->sprite->name() == "ui_two") << "no ui_two shown";
    renderer().settings().drawUi = false;
    const Screenshot world = Frame();
    renderer().settings().drawUi = true;
    const Screenshot frame = Frame();
    const std::vector<engine::UiDrawItem> items = engine::UiLayout::DrawList(scene());
    const engine::UiDrawItem* item = Drawn(items, count);
    ASSERT_NE(item, nullptr);
    EXPECT_GT(SpriteMatch(frame, world, *item, *image->sprite), 0.8f);
    // The same place does not look like the next count's sprite.
    const auto* one = dynamic_cast<engine::Sprite*>(app().resources().Load("ui/ui_one.png").get());
    ASSERT_NE(one, nullptr);
    EXPECT_LT(SpriteMatch(frame, world, *item, *one), 0.6f);
}

/// The positions of every racer after each frame of a race started by its start button.
std::vector<engine::Vector3> RaceTrace(engine::Application& app, int frames, bool draw,
                                       engine::Renderer* renderer) {
    std::vector<engine::Vector3> trace;
    for (int i = 0; i < frames; ++i) {
        if (draw)
            renderer->setDrawOnStep(true);
        app.Step(1.0f / 300.0f);
        racer::Game* game = racer::Game::Instance();
        if (game != nullptr && game->main_ui && i == 20) {
            engine::Transform* start = racer::TransformExtensions::GetChildByName(
                game->main_ui->transform(), "StartButton");
            if (start != nullptr)
                start->gameObject().GetComponent<engine::Button>()->Click();
        }
        if (game != nullptr) {
            for (const auto& racer : game->players)
                if (racer)
                    trace.push_back(racer->transform().position());
        }
    }
    return trace;
}

TEST_F(RaceScreenshotTest, DrawingEveryFrameChangesNothingInTheRace) {
    // This fixture's world draws every step; a fresh one of the same seed draws nothing.
    const std::vector<engine::Vector3> drawn = RaceTrace(app(), 2400, true, &renderer());
    EXPECT_GT(renderer().stats().frames, 2000);
    engine::ApplicationOptions options;
    options.seed = app().options().seed;
    options.dataDir = (dataDir() / "second").string();  // a new player, as the first was
    Restart(options);                                   // the renderer went with the old scene
    racer::RegisterLoaders(app());
    ASSERT_TRUE(scene().LoadScene("Scenes/Game"));
    Step(setupSteps_, kDt);  // what SetUp did before the first run
    const std::vector<engine::Vector3> headless = RaceTrace(app(), 2400, false, nullptr);
    ASSERT_EQ(drawn.size(), headless.size());
    ASSERT_GT(drawn.size(), 3000u);
    for (std::size_t i = 0; i < drawn.size(); ++i)
        ASSERT_EQ(drawn[i], headless[i]) << "diverged at sample " << i;
    float furthest = drawn.front().z;
    for (const engine::Vector3& p : drawn)
        furthest = std::max(furthest, p.z);
    EXPECT_GT(furthest, drawn.front().z + 5);  // the race did run
}

/// Presses and releases a key in the window.
void PushKey(SDL_Keycode key) {
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
}

/// The settings windows open on the canvas.
int OpenSettings(engine::Scene& scene) {
    engine::GameObject* canvas = scene.Find("Canvas");
    int open = 0;
    for (int i = 0; canvas != nullptr && i < canvas->transform().childCount(); ++i) {
        const engine::GameObject& child = canvas->transform().GetChild(i).gameObject();
        open += child.name() == "setup_ui" && child.activeInHierarchy() ? 1 : 0;
    }
    return open;
}

TEST_F(RaceScreenshotTest, KeysPickRolesAndToggleTheSettings) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ASSERT_TRUE(Child("StartButton").GetComponent<engine::Button>()->Click());
    racer::Game& game = *racer::Game::Instance();
    for (int i = 0; i < 300 && game.gameStatus != racer::GameStatus::GAMING; ++i)
        Step(1, kDt);
    ASSERT_EQ(game.gameStatus, racer::GameStatus::GAMING);
    Step(40, kDt);  // the role buttons have faded in
    auto* player = game.players.front()->GetComponent<racer::Charactor>();
    ASSERT_NE(player, nullptr);

    engine::LoopOptions options;
    options.simulationStep = 1.0f / 300.0f;
    options.frames = 2;
    const auto run = [&] {
        engine::WindowedLoop loop(app(), window(), renderer(), options);
        loop.afterStep = [] {
            racer::KeyShortcuts::AfterStep();
            return true;
        };
        loop.Run();
    };
    for (const auto& [key, role] :
         {std::pair{SDLK_3, 2}, std::pair{SDLK_1, 0}, std::pair{SDLK_2, 1}}) {
        PushKey(key);
        run();
        EXPECT_EQ(player->occupationId, role) << "key for role " << role;
    }

    // Escape opens the settings window (the entry is hidden during the race) and closes it.
    EXPECT_EQ(OpenSettings(scene()), 0);
    PushKey(SDLK_ESCAPE);
    run();
    EXPECT_EQ(OpenSettings(scene()), 1);
    Step(60, kDt);  // its pop-in effect
    PushKey(SDLK_ESCAPE);
    run();
    Step(60, kDt);
    EXPECT_EQ(OpenSettings(scene()), 0);
}

}  // namespace
