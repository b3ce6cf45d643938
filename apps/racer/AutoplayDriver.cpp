/*
 * Plays races by pressing the display's own buttons, one look per frame. AfterFrame drives a small
 * state machine: WaitStart presses the start button, Racing steers roles until the game settles
 * and the result button is taken, and WaitNext holds until a different display appears. PressStart
 * records the level, map, time and object count that TakeResult later prints in the race's line.
 * Time limits measured in game time turn a stuck run into a failure instead of an endless loop.
 */
#include "AutoplayDriver.h"

#include <cctype>
#include <ostream>
#include <string_view>

#include "core/DataManager.h"
#include "core/Game.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "racers/Charactor.h"
#include "support/ParticleAutoDestroyed.h"
#include "support/TransformExtensions.h"
#include "ui/MainUI.h"

namespace racer {
namespace {

/// A race that has not ended after this much game time is stuck (the longest race the maps
/// allow, lost with the slowest roles, takes about 40 s).
constexpr double kRaceTimeLimit = 180;
/// Waiting this much game time for something to press (a started display's "StartButton", a
/// result button once the race is settled) means the display is broken: the run stops.
constexpr double kWaitLimit = 60;

/// The named button of the display when a player could press it: shown, not faded out, and
/// interactable.
engine::Button* Pressable(engine::GameObject& display, std::string_view name) {
    engine::Transform* t = TransformExtensions::GetChildByName(display.transform(), name);
    if (t == nullptr)
        return nullptr;
    engine::GameObject& object = t->gameObject();
    // A missing child, a missing button and a button that cannot be pressed yet all give null, so
    // callers just try again on a later frame.
    auto* button = object.GetComponent<engine::Button>();
    if (button == nullptr || !object.activeInHierarchy() || !button->IsInteractable())
        return nullptr;
    if (engine::CanvasGroup::EffectiveAlpha(object) <= 0)
        return nullptr;
    return button;
}

// The player is the first entry of the game's list; null when there is no game, the list is empty
// or that entry no longer refers to an object.
Charactor* Player() {
    Game* game = Game::Instance();
    if (game == nullptr || game->players.empty() || !game->players.front())
        return nullptr;
    return game->players.front()->GetComponent<Charactor>();
}

int StoredGold(engine::Application& app) {
    return app.preferences().GetInt("GOLD", 0);
}

// Counts the node itself as well: a root with two children, one of which has a child, gives 4.
std::size_t SubtreeSize(const engine::Transform& t) {
    std::size_t n = 1;
    for (int i = 0; i < t.childCount(); ++i)
        n += SubtreeSize(t.GetChild(i));
    return n;
}

// Starts at the parent, so an effect does not count as lying under itself.
bool UnderOneShotEffect(const engine::Transform& t) {
    for (const engine::Transform* p = t.parent(); p != nullptr; p = p->parent()) {
        if (p->gameObject().GetComponent<ParticleAutoDestroyed>() != nullptr)
            return true;
    }
    return false;
}

}  // namespace

LevelObjectCount CountLevelObjects(engine::Scene& scene) {
    LevelObjectCount count{scene.visibleObjectCount(), 0};
    for (ParticleAutoDestroyed* effect : scene.FindObjectsOfType<ParticleAutoDestroyed>(true)) {
        // A nested effect is already part of the outer one's subtree; subtracting it again would
        // count its objects twice. With 50 visible objects and one effect of 3 objects, one of
        // them a nested effect, the result is 47 objects and 1 effect.
        if (UnderOneShotEffect(effect->transform()))
            continue;
        ++count.oneShotEffects;
        count.objects -= SubtreeSize(effect->transform());
    }
    return count;
}

int CurrentMapNumber() {
    Game* game = Game::Instance();
    if (game != nullptr && game->level) {
        const std::string& name = game->level->name();
        std::size_t digits = name.size();
        // Walks back from the end over the digits: "Map12" stops at index 3 and gives 12. The cast
        // is needed because isdigit is undefined for negative char values.
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
            --digits;
        if (digits < name.size())
            return std::stoi(name.substr(digits));
    }
    DataManager* data = DataManager::Instance();
    if (data == nullptr)
        return 0;
    // Used when the level object is missing or its name has no final digits: level 3 gives 3,
    // while from level 4 on LastLevelId decides.
    return data->LevelId() <= 3 ? data->LevelId() : data->LastLevelId();
}

std::string StatusName(int status) {
    // The index is the status number, so the order must follow the numbering of the racer
    // statuses: 8 gives "WIN_POSE". A number outside the table, such as 19, comes back as digits.
    static constexpr std::string_view kNames[] = {
        "NONE",       "IDLE",       "WALK",     "RUN",       "BACK_HEAD_RUN",    "DIE",
        "COVERMONTH", "AFRAIDBACK", "WIN_POSE", "LOSE_POSE", "WALK_TWIST_DANCE", "WALK_DANCE",
        "PUSH",       "WASPUSHED",  "KICK",     "WASKICKED", "KNELLE",           "STABBING",
        "SLASH"};
    if (status < 0 || status >= static_cast<int>(std::size(kNames)))
        return std::to_string(status);
    return std::string(kNames[status]);
}

AutoplayDriver::AutoplayDriver(engine::Application& app, AutopilotMode mode, std::uint64_t seed,
                               bool triple, int races, std::ostream& out)
    : app_(app), policy_(mode, seed), triple_(triple), races_(races), out_(out) {}

bool AutoplayDriver::AfterFrame() {
    if (failed_ || raced_ >= races_)
        return false;
    // Stands before the check for a game and a display, so a run in which neither appears also
    // ends. During a race the start of the wait is moved along every frame until the game settles,
    // so from then on this limits the wait for a result button.
    if (engine::Time::time() - waitingSince_ > kWaitLimit) {
        engine::Log::Error("autoplay: race " + std::to_string(raced_ + 1) +
                           ": nothing to press for " + std::to_string(int(kWaitLimit)) +
                           " s of game time (" +
                           (phase_ == Phase::Racing ? "no result button"
                                                    : "no race display with a \"StartButton\"") +
                           ")");
        failed_ = true;
        return false;
    }
    Game* game = Game::Instance();
    if (game == nullptr || !game->main_ui)
        return true;
    engine::GameObject& display = *game->main_ui;

    switch (phase_) {
        case Phase::WaitNext:
            // After a result press the old display can stay up for some frames; pressing is held
            // back until another object has taken its place. The new one falls through and may be
            // started in the same frame.
            if (display_ == engine::Ref<engine::GameObject>(display))
                return true;
            phase_ = Phase::WaitStart;
            [[fallthrough]];
        case Phase::WaitStart:
            PressStart(display);
            return true;
        case Phase::Racing:
            // Counted from the start press and covers the whole Racing phase, settling included.
            if (engine::Time::time() - raceStart_ > kRaceTimeLimit) {
                engine::Log::Error("autoplay: race " + std::to_string(raced_ + 1) +
                                   " has no result after " + std::to_string(int(kRaceTimeLimit)) +
                                   " s of game time");
                failed_ = true;
                return false;
            }
            // The countdown needs its own limit: a waiting game also refreshes waitingSince_
            // below, so the general check above would not catch it.
            if (game->gameStatus == GameStatus::WAITIING &&
                engine::Time::time() - raceStart_ > kWaitLimit) {
                engine::Log::Error("autoplay: race " + std::to_string(raced_ + 1) +
                                   " never started: the countdown did not end within " +
                                   std::to_string(int(kWaitLimit)) + " s of game time");
                failed_ = true;
                return false;
            }
            if (game->gameStatus == GameStatus::GAMING)
                SteerRoles(display);
            if (game->gameStatus != GameStatus::SETTLE) {
                waitingSince_ = engine::Time::time();  // the race runs: nothing to wait for
                return true;
            }
            if (TakeResult(display)) {
                ++raced_;
                phase_ = Phase::WaitNext;
                waitingSince_ = engine::Time::time();
                // False right after the last race, so the caller stops without stepping into
                // another level.
                return raced_ < races_;
            }
            return true;
    }
    return true;
}

void AutoplayDriver::PressStart(engine::GameObject& display) {
    // The display wires its buttons before its first frame; a press before that reaches no one.
    const auto* ui = display.GetComponent<MainUI>();
    if (ui == nullptr || !ui->started())
        return;
    engine::Button* start = Pressable(display, "StartButton");
    // A refused click leaves the phase unchanged, and the press is tried again next frame. Nothing
    // below is recorded until a click has been accepted.
    if (start == nullptr || !start->Click())
        return;
    // Remembered so that WaitNext can tell this display from the next one.
    display_ = display;
    DataManager* data = DataManager::Instance();
    levelBefore_ = data ? data->LevelId() : 0;
    map_ = CurrentMapNumber();
    raceStart_ = engine::Time::time();
    objectsAtStart_ = CountLevelObjects(app_.scene());
    phase_ = Phase::Racing;
}

void AutoplayDriver::SteerRoles(engine::GameObject& display) {
    Charactor* player = Player();
    if (player == nullptr)
        return;
    const std::optional<int> wanted = policy_.Choose(*player);
    // Presses only for a change of role, so a policy that keeps asking for the current one causes
    // no clicks.
    if (!wanted || *wanted == player->occupationId)
        return;
    // Role 2 looks for "role_2". If that button cannot be pressed now, nothing is stored; the
    // policy is asked again next frame.
    if (engine::Button* role = Pressable(display, "role_" + std::to_string(*wanted)))
        role->Click();
}

bool AutoplayDriver::TakeResult(engine::GameObject& display) {
    Charactor* player = Player();
    engine::Button* again = Pressable(display, "AgainButton");
    engine::Button* take = Pressable(display, triple_ ? "ThreeButton" : "OneButton");
    // The display shows "OneButton" on a win and "AgainButton" on a loss.
    const bool won = Pressable(display, "OneButton") != nullptr;
    engine::Button* press = won ? take : again;
    if (press == nullptr || player == nullptr)
        return false;
    const int goldBefore = StoredGold(app_);
    if (!press->Click())
        return false;
    // The reward is what the click itself has stored by the time it returns: 100 before and 150
    // after prints reward=50 gold=150.
    const int goldAfter = StoredGold(app_);
    // raced_ is raised by AfterFrame only after this returns true, hence the + 1 for a number
    // counted from 1.
    out_ << "race=" << raced_ + 1 << " level=" << levelBefore_ << " map=" << map_
         << " place=" << player->ranking << " finished=" << (player->isReachEnd ? 1 : 0)
         << " result=" << (won ? "win" : "lose") << " reward=" << goldAfter - goldBefore
         << " gold=" << goldAfter;
    if (reportObjects_) {
        out_ << " objects=" << objectsAtStart_.objects
             << " effects=" << objectsAtStart_.oneShotEffects;
    }
    // Flushes, so each finished race can be read while the run goes on.
    out_ << std::endl;
    return true;
}

}  // namespace racer
