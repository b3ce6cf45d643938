/*
 * Runs the race screen from the waiting phase to the result panel. Awake finds the named children
 * and subscribes to the event bus; Start then fills in the texts, wires the buttons and shows the
 * guide. Pressing start runs the CountDown routine, whose last fade calls Finale, which sets the
 * game to GAMING and opens role selection. Bus events move the progress bar and collect the
 * ranking, until OnGameOver shows the result, whose buttons lead to Game::EnterLevel. isBtnSelect
 * decides whether a role press counts, and tweenList keeps the long-running tweens so that
 * OnDestroy can kill them.
 */
#include "ui/MainUI.h"

#include <cmath>
#include <string>

#include "core/Cfg.h"
#include "core/DataManager.h"
#include "core/EventManager.h"
#include "core/Game.h"
#include "core/GameStatus.h"
#include "core/ResManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "racers/Charactor.h"
#include "support/DelayExtensions.h"
#include "support/SdkHelper.h"
#include "support/TransformExtensions.h"

namespace racer {
namespace {

using engine::Ref;
using engine::Transform;
using engine::Vector3;

constexpr float kRoleGap = 40;
// Seconds a countdown number takes to appear. The next number waits for that, so this also sets
// the pace of the countdown.
constexpr float kCountInterval = 0.5f;
constexpr int kCoins = 20;
const char* const kAtlas = "ui";

/// The named descendant; a template without it is a content error, logged with both names.
Ref<Transform> Find(Transform& root, std::string_view name) {
    Transform* found = TransformExtensions::GetChildByName(root, name);
    if (found == nullptr) {
        engine::Log::Error("MainUI: no child \"" + std::string(name) + "\" under \"" +
                           root.gameObject().name() + "\"");
    }
    return Ref<Transform>(found);
}

void SetActive(const Ref<Transform>& t, bool active) {
    if (t)
        t->gameObject().SetActive(active);
}

template <class C>
C* ComponentOn(const Ref<Transform>& t) {
    // Gives nullptr for a missing transform as well as for a missing component, so callers need
    // only one test.
    return t ? t->gameObject().GetComponent<C>() : nullptr;
}

engine::Sprite* LoadUiSprite(std::string_view name) {
    ResManager* res = ResManager::Instance();
    return res ? res->LoadSprite(kAtlas, name, true) : nullptr;
}

void SetText(const Ref<Transform>& t, const std::string& text) {
    if (auto* label = ComponentOn<engine::Text>(t))
        label->setText(text);
}

/// The shortest decimal text of a reward (300, 80, 12.5).
std::string ShortDecimal(float value) {
    // std::to_string writes six decimals. 12.500000 loses its trailing zeros and becomes 12.5;
    // 300.000000 is first cut to "300." and then loses the point. The zeros of 300 itself survive
    // because the search stops at the point.
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

/// The player's racer (first entry of the level controller's list), or nullptr.
Charactor* PlayerRacer() {
    Game* game = Game::Instance();
    if (game == nullptr || game->players.empty() || !game->players.front())
        return nullptr;
    return game->players.front()->GetComponent<Charactor>();
}

}  // namespace

std::string_view MainUI::getSpriteName(float count) {
    // Comparing floats exactly works here because CountDown starts at 3 and takes off 1 at a time,
    // and a float holds these values exactly.
    if (count == 0)
        return "ui_go";
    if (count == 1)
        return "ui_one";
    if (count == 2)
        return "ui_two";
    if (count == 3)
        return "ui_three";
    return "one";
}

float MainUI::RoleButtonX(float w, int n, int a) {
    // Spreads n buttons of width w evenly around x = 0. With w = 100 and n = 3 the row is 380
    // wide, and the buttons land at -140, 0 and 140.
    return w / 2 - ((n - 1) * kRoleGap + w * n) / 2 + (w + kRoleGap) * a;
}

void MainUI::Awake() {
    Transform& root = transform();
    guide = Find(root, "Guide");
    countDown = Find(root, "CountDown");
    settle = Find(root, "Settle");
    // Without a settle panel its buttons and flag are not looked up. The helpers used on them
    // later skip an empty reference.
    if (settle) {
        threeButton = Find(*settle, "ThreeButton");
        oneButton = Find(*settle, "OneButton");
        flag = Find(*settle, "Flag");
        againButton = Find(*settle, "AgainButton");
    }
    user = Find(root, "user");
    setupTransform = Find(root, "setup");
    setupBtn = Find(root, "setupBtn");
    LevelText = Find(root, "LevelText");
    LvlProgress = Find(root, "LvlProgress");
    bgPanel = Find(root, "bgPanel");
    roles = Find(root, "roles");
    if (roles) {
        const int count = roles->childCount();
        for (int i = 0; i < count; ++i) {
            Ref<Transform> role = Find(*roles, "role_" + std::to_string(i));
            // A role that was not found is stored as an empty entry, so that the list index stays
            // equal to the role number. OnSelect and the sprite names depend on that.
            roleList.push_back(role);
            SetActive(role, false);
        }
    }
    if (EventManager* bus = EventManager::Instance()) {
        bus->On(CTEventType::GAME_OVER,
                CallBack(*this, "OnGameOver", [this](const EventArgs& d) { OnGameOver(d); }));
        bus->On(CTEventType::PLAYER_RANKING,
                CallBack(*this, "OnGameRanking", [this](const EventArgs& d) { OnGameRanking(d); }));
        bus->On(CTEventType::PLAYER_LVL_PROGRESS,
                CallBack(*this, "OnPlayerLvlProgress",
                         [this](const EventArgs& d) { OnPlayerLvlProgress(d); }));
        // Remembered so that OnDestroy unsubscribes only if these subscriptions were made.
        subscribed_ = true;
    }
}

void MainUI::Start() {
    initRoleBtn();
    initLvlProgress();
    DataManager* data = DataManager::Instance();
    // Without a DataManager the screen falls back to gold 0 and level 1.
    const int gold = data ? data->Gold() : 0;
    const int levelId = data ? data->LevelId() : 1;
    if (user)
        SetText(Find(*user, "GoldText"), std::to_string(gold));
    SetActive(bgPanel, false);
    SetText(LevelText, "Level " + std::to_string(levelId));

    startButton = Find(transform(), "StartButton");
    Subscribe(startButton, [this] { OnStartClick(); });
    Subscribe(threeButton, [this] { OnRewardClick(3); });
    Subscribe(oneButton, [this] { OnRewardClick(1); });
    Subscribe(againButton, [this] { OnAgainClick(); });
    Subscribe(setupBtn, [] {
        if (EventManager* bus = EventManager::Instance()) {
            bus->Emit(CTEventType::SHOW_WINDOW, EventArgs{std::string(Cfg::windows::setup)});
        }
    });
    // The hint pulses over the role buttons while the level waits; the finale hides it.
    ShowGuide();
}

// Wires a button if it exists and has a Button component, and does nothing otherwise. The
// subscription is kept in clicks_ until OnDestroy clears it.
void MainUI::Subscribe(const Ref<Transform>& button, std::function<void()> action) {
    if (auto* b = ComponentOn<engine::Button>(button))
        clicks_.push_back(b->OnClick().Subscribe(std::move(action)));
}

void MainUI::initRoleBtn() {
    const int n = std::min<int>(DataManager::MaxRoles, static_cast<int>(roleList.size()));
    if (n < DataManager::MaxRoles) {
        engine::Log::Error("MainUI: \"roles\" holds " + std::to_string(n) + " role buttons, " +
                           std::to_string(DataManager::MaxRoles) + " needed");
    }
    for (int a = 0; a < n; ++a)
        SetActive(roleList[a], true);
    for (int a = 0; a < n; ++a) {
        const Ref<Transform>& role = roleList[a];
        if (!role)
            continue;
        const auto* rect = role->gameObject().GetComponent<engine::RectTransform>();
        // With no RectTransform the width counts as 0, and RoleButtonX then places neighbouring
        // buttons just kRoleGap apart.
        const float w = rect ? rect->rect().width : 0;
        Vector3 p = role->localPosition();
        p.x = RoleButtonX(w, n, a);
        role->setLocalPosition(p);
        Subscribe(role, [this, a] { OnSelect(a); });
    }
    // OnSelect ignores calls while isBtnSelect is false, so it is raised just for this first
    // random pick. Presses by the player count only once Finale raises it again.
    isBtnSelect = true;
    OnSelect(engine::Random::Range(0, 2));
    isBtnSelect = false;
}

void MainUI::initLvlProgress() {
    if (!LvlProgress)
        return;
    DataManager* data = DataManager::Instance();
    const int levelId = data ? data->LevelId() : 1;
    SetText(Find(*LvlProgress, "minLvlText"), std::to_string(levelId));
    SetText(Find(*LvlProgress, "maxLvlText"), std::to_string(levelId + 1));
}

void MainUI::OnSelect(int index) {
    Charactor* player = PlayerRacer();
    // Leaves before any button is redrawn, so the highlighted button and the racer's occupation
    // change together or not at all.
    if (player == nullptr || !player->isCanChgCharactor || !isBtnSelect)
        return;
    const int n = std::min<int>(occupation::kCount, static_cast<int>(roleList.size()));
    for (int i = 0; i < n; ++i) {
        const Ref<Transform>& role = roleList[i];
        if (!role)
            continue;
        const bool selected = i == index;
        const float scale = selected ? 1.25f : 1.0f;
        engine::Tweens::Scale(*role, Vector3(scale), 0.2f).SetEase(engine::Ease::Linear);
        if (auto* image = ComponentOn<engine::Image>(role)) {
            // The suffix tells the two looks apart: with role 1 selected, role 1 gets ui_role_1_0
            // and role 2 gets ui_role_2_1.
            image->sprite = LoadUiSprite("ui_role_" + std::to_string(i) + (selected ? "_0" : "_1"));
        }
    }
    player->SetOccupation(index);
}

void MainUI::Update() {
    Game* game = Game::Instance();
    if (game == nullptr || game->gameStatus != GameStatus::READY_SETTLE)
        return;
    // Presses stop counting as soon as this state is seen, while the role buttons are still fading
    // out and OnGameOver has not yet run.
    isBtnSelect = false;
    if (auto* group = ComponentOn<engine::CanvasGroup>(roles)) {
        // Each frame's fade starts from where the last one left the alpha and writes after it, so
        // the older fade changes nothing visible: end it rather than step it.
        rolesFade_.Kill();
        rolesFade_ = engine::Tweens::Fade(*group, 0, 0.5f);
        tweenList.push_back(rolesFade_);
    }
}

void MainUI::OnStartClick() {
    // Hiding the button first keeps a second press from starting another countdown.
    SetActive(startButton, false);
    SetActive(LevelText, false);
    SetActive(setupTransform, false);
    if (auto* group = ComponentOn<engine::CanvasGroup>(LvlProgress))
        engine::Tweens::Fade(*group, 1, 0.5f);
    StartRoutine(CountDown(3));
}

// Shows 3, 2, 1 and then 0, which is drawn as "go". ShowCount raises countFading_ and the end of
// its fade lowers it; only then does the loop take off 1 and show the next number. The loop ends
// once 0 is on screen, and the completion of that last fade calls Finale. Four fades of half a
// second make about 2 seconds in all.
engine::Routine MainUI::CountDown(float time) {
    SetActive(countDown, true);
    Ref<Transform> countImage = countDown ? Find(*countDown, "CountImage") : Ref<Transform>();
    if (!countImage)
        co_return;
    ShowCount(time, *countImage);
    while (time > 0) {
        co_await engine::EndOfFrame{};
        // The image may have been destroyed while the routine waited, so its reference is tested
        // again after each resume.
        if (!countImage)
            co_return;
        if (!countFading_) {
            time -= 1;
            ShowCount(time, *countImage);
        }
    }
}

void MainUI::ShowCount(float time, Transform& countImage) {
    auto* image = countImage.gameObject().GetComponent<engine::Image>();
    if (image == nullptr)
        return;
    image->sprite = LoadUiSprite(getSpriteName(time));
    image->SetNativeSize();
    // The current scale and alpha are the targets of the tweens, so both must be read before they
    // are overwritten with the starting values. The number then shrinks from 2.5 to its own scale
    // while it fades in from 0.
    const Vector3 scale = countImage.localScale();
    countImage.setLocalScale(Vector3(2.5f));
    engine::Tweens::Scale(countImage, scale, kCountInterval);
    const float alpha = image->alpha();
    image->setAlpha(0);
    // Raised before the fade is created, so that the fade's completion is what lowers it.
    // CountDown would otherwise move on to the next number at once.
    countFading_ = true;
    const bool last = time == 0;
    engine::Tweens::Fade(*image, alpha, kCountInterval).OnComplete([this, last] {
        countFading_ = false;
        if (last)
            Finale();
    });
}

void MainUI::Finale() {
    SetActive(countDown, false);
    if (Game* game = Game::Instance())
        game->SetGameStatus(GameStatus::GAMING);
    if (auto* group = ComponentOn<engine::CanvasGroup>(roles))
        engine::Tweens::Fade(*group, 1, 0.5f);
    // From here on a role press takes effect, as long as the racer allows a change. Update in
    // READY_SETTLE and OnGameOver close selection again.
    isBtnSelect = true;
    // The guide stays for 2 more seconds, so the player sees the hint while the buttons already
    // respond.
    DelayExtensions::Delay(*this, 2, [this] { HideGuide(); });
}

void MainUI::ShowGuide() {
    SetActive(guide, true);
    Ref<Transform> finger = guide ? Find(*guide, "FingerImage") : Ref<Transform>();
    if (!finger)
        return;
    // One lap takes 1.02 seconds: the finger grows to 1.4, then shrinks back to 1.0, with a pause
    // of 0.01 before each step. A loop count of -1 repeats it without end, so something has to
    // kill it: HideGuide does so through guidePulse_, and OnDestroy through tweenList.
    auto seq = engine::Tweens::Sequence();
    seq.AppendInterval(0.01f);
    seq.Append(engine::Tweens::Scale(*finger, Vector3(1.4f), 0.5f).SetEase(engine::Ease::OutSine));
    seq.AppendInterval(0.01f);
    seq.Append(engine::Tweens::Scale(*finger, Vector3(1.0f), 0.5f).SetEase(engine::Ease::OutSine));
    seq.SetLoops(-1, engine::LoopType::Restart);
    tweenList.push_back(seq);
    guidePulse_ = seq;
    guideFinger_ = finger;
}

void MainUI::HideGuide() {
    SetActive(guide, false);
    // A hidden hint has nothing to pulse: the endless loop would only keep the layout busy.
    guidePulse_.Kill();
    // Killing the pulse leaves the finger at whatever scale it had reached, so it is put back to
    // 1.
    if (guideFinger_)
        guideFinger_->setLocalScale(Vector3(1.0f));
}

void MainUI::OnPlayerLvlProgress(const EventArgs&) {
    // The fill image is searched for by name only while the cached reference is empty, since this
    // handler runs very often.
    engine::Image* fill = LvlProgress ? progressFill_.get() : nullptr;
    if (fill == nullptr && LvlProgress) {
        progressFill_ = ComponentOn<engine::Image>(Find(*LvlProgress, "Fill"));
        fill = progressFill_.get();
    }
    Game* game = Game::Instance();
    Charactor* player = game != nullptr ? progressRacer_.Get(*game) : nullptr;
    if (fill == nullptr || game == nullptr || player == nullptr)
        return;
    const float z = player->transform().position().z;
    // The share of the track covered along z: with the start at 10 and the end at 210, a racer at
    // 60 gives 50 / 200 = 0.25. The two ends must differ in z. The result is not clamped here, so
    // a racer behind the start gives a negative value.
    const float fraction = (z - game->start_pos.z) / (game->end_pos.z - game->start_pos.z);
    // One progress event per frame: the newest tween starts from the fill the previous one left
    // and writes after it, so the previous one is ended instead of stepped to no effect. While
    // that one still runs on the same image it is sent toward the new fraction instead, which
    // shows the same without making a tween every frame.
    if (fillTweenImage_ == progressFill_ && fillTween_.Retarget(fraction))
        return;
    fillTween_.Kill();
    fillTween_ = engine::Tweens::FillAmount(*fill, fraction, 0.2f);
    fillTween_.SetEase(engine::Ease::Linear);
    fillTweenImage_ = progressFill_;
    // The fill tween keeps a single place in tweenList, so replacing it does not make the list
    // longer. The stored index stays valid because the list only grows at its end until
    // cleanAllSequence empties it and resets the index.
    if (fillSlot_) {
        tweenList[*fillSlot_] = fillTween_;
    } else {
        fillSlot_ = tweenList.size();
        tweenList.push_back(fillTween_);
    }
}

void MainUI::OnGameRanking(const EventArgs& data) {
    Ref<Transform> racer = data.empty() ? Ref<Transform>() : ArgAs<Ref<Transform>>(data[0]);
    if (!racer) {
        engine::Log::Error("MainUI: PLAYER_RANKING needs a racer's transform");
        return;
    }
    // Racers are kept in the order their events arrive, and one reported twice is stored twice.
    rankList.push_back(racer);
}

void MainUI::OnGameOver(const EventArgs&) {
    SetActive(bgPanel, true);
    rolesFade_.Kill();  // "at once": no fade of the waiting frames may run on after it
    if (auto* group = ComponentOn<engine::CanvasGroup>(roles))
        engine::Tweens::Fade(*group, 0, 0);
    if (auto* group = ComponentOn<engine::CanvasGroup>(LvlProgress))
        engine::Tweens::Fade(*group, 0, 0);
    isBtnSelect = false;

    DataManager* data = DataManager::Instance();
    // Read before SetLevelId moves on to the next level, because the analytics report at the end
    // must name the level just played.
    const int playedLevel = data ? data->LevelId() : 1;
    Charactor* player = PlayerRacer();
    auto* flagImage = ComponentOn<engine::Image>(flag);
    // A win takes both first place and having reached the end. Anything else, a missing player
    // racer included, goes to the failure branch.
    if (player != nullptr && player->ranking == 1 && player->isReachEnd) {
        if (data)
            data->SetLevelId(playedLevel + 1);
        if (flagImage) {
            flagImage->sprite = LoadUiSprite("ui_complete");
            flagImage->SetNativeSize();
        }
        if (flag) {
            flag->setLocalScale(Vector3(1.5f));
            SetActive(flag, true);
            // One lap takes 3.2 seconds and ends at the scale of 1.5 it began with, so restarting
            // the loop shows no jump.
            auto pulse = engine::Tweens::Sequence();
            pulse.Append(
                engine::Tweens::Scale(*flag, Vector3(1.7f), 1.5f).SetEase(engine::Ease::Linear));
            pulse.AppendInterval(0.1f);
            pulse.Append(
                engine::Tweens::Scale(*flag, Vector3(1.5f), 1.5f).SetEase(engine::Ease::Linear));
            pulse.AppendInterval(0.1f);
            pulse.SetLoops(-1, engine::LoopType::Restart);
            tweenList.push_back(pulse);
        }
        SetActive(oneButton, true);
        // Ranks count from 1 and the table from 0. The ranking is 1 in this branch, so this reads
        // the first entry.
        const float reward = Cfg::Rank_Reward[player->ranking - 1];
        if (threeButton)
            SetText(Find(*threeButton, "GoldText"), ShortDecimal(reward * 3));
        if (oneButton)
            SetText(Find(*oneButton, "GoldText"), ShortDecimal(reward));
        isPass = true;
        // Holds the single reward; OnRewardClick multiplies it by the factor of the button
        // pressed.
        passGold = reward;
    } else {
        if (flagImage) {
            flagImage->sprite = LoadUiSprite("ui_fail");
            flagImage->SetNativeSize();
        }
        if (flag) {
            flag->setLocalScale(Vector3(2.0f));
            SetActive(flag, true);
        }
        SetActive(againButton, true);
    }
    if (auto* group = ComponentOn<engine::CanvasGroup>(settle))
        engine::Tweens::Fade(*group, 1, 0.5f);
    // The cast drops the fraction, so a reward of 12.5 is reported as 12.
    SdkHelper::OnGameFinished(isPass, static_cast<int>(passGold), std::to_string(playedLevel));
}

void MainUI::SetButtonInteractable(const Ref<Transform>& button, bool on) {
    if (auto* b = ComponentOn<engine::Button>(button))
        b->setEnabled(on);
}

void MainUI::OnRewardClick(float factor) {
    // Both buttons go dead on the first press, so the reward is paid once and only one level
    // change is scheduled.
    SetButtonInteractable(threeButton, false);
    SetButtonInteractable(oneButton, false);
    PlayGoldEffect(passGold * factor);
    DelayExtensions::Delay(*this, 1.5f, [] {
        if (Game* game = Game::Instance())
            game->EnterLevel();
    });
}

void MainUI::OnAgainClick() {
    SetButtonInteractable(againButton, false);
    DelayExtensions::Delay(*this, 1, [] {
        if (Game* game = Game::Instance())
            game->EnterLevel();
    });
}

void MainUI::PlayGoldEffect(float gold) {
    if (gold == 0)
        return;
    DataManager* data = DataManager::Instance();
    if (data == nullptr)
        return;
    // The stored total is complete at once; the coins only catch the counter up.
    auto addGold = std::make_shared<int>(data->Gold());
    // Rounded up to whole gold: 12.5 adds 13 to the stored total.
    data->SetGold(data->Gold() + static_cast<int>(std::ceil(gold)));
    // The amount a landing coin adds to the shown counter, also rounded up: 300 gold gives 15 a
    // coin.
    const int perCoin = static_cast<int>(std::ceil(gold / kCoins));
    Ref<Transform> goldText = user ? Find(*user, "GoldText") : Ref<Transform>();
    Ref<Transform> goldImage = user ? Find(*user, "GoldImage") : Ref<Transform>();
    engine::Sprite* coinSprite = LoadUiSprite("ui_Purple");
    engine::Scene& scene = gameObject().scene();
    for (int i = 0; i < kCoins; ++i) {
        // Starting scale of the coin, nearly invisible; the first step of its sequence grows it to
        // 1.
        const float r = engine::Random::Range(0.0f, 0.1f);
        engine::GameObject& coin = scene.CreateGameObject("gold", &transform());
        auto& rect = coin.AddComponent<engine::RectTransform>();
        auto& image = coin.AddComponent<engine::Image>();
        image.sprite = coinSprite;
        image.setRaycastTarget(false);  // flying coins never swallow a press
        rect.setAnchorMin({0.5f, 0.5f});
        rect.setAnchorMax({0.5f, 0.5f});
        rect.setAnchoredPosition({0.5f, 0.5f});
        rect.setSizeDelta({50, 50});
        Transform& t = coin.transform();
        t.setLocalScale(Vector3(r));
        const int x = engine::Random::Range(-80, 80);
        const int y = engine::Random::Range(-80, 80);
        t.setLocalPosition(Vector3(float(x), float(y), 0));

        const Vector3 position = t.position();
        // The scatter is divided by the coin's depth: at z = 5 an offset of up to 5 shrinks to at
        // most 1. A depth of 0 is replaced by 1 to avoid dividing by zero.
        const float d = position.z != 0 ? position.z : 1;
        const float u = engine::Random::Range(-5.0f, 5.0f);
        const float v = engine::Random::Range(-5.0f, 5.0f);
        const Vector3 scatter = position + Vector3(u / d, v / d, 0);
        // With no gold image to fly to, the coin returns to where it appeared.
        const Vector3 collect = goldImage ? goldImage->position() : position;
        // Later coins move more slowly, so they land one after another. A coin takes three steps
        // and a pause of 0.1: coin 0 needs 3 * 0.2 + 0.1 = 0.7 seconds, and coin 19, with a step
        // of 0.485, needs 1.555.
        const float step = 0.2f + 0.015f * i;

        Ref<engine::GameObject> coinRef(coin);
        auto seq = engine::Tweens::Sequence();
        seq.Append(engine::Tweens::Scale(t, Vector3(1), step));
        seq.Append(engine::Tweens::Move(t, scatter, step));
        seq.AppendInterval(0.1f);
        seq.Append(engine::Tweens::Move(t, collect, step));
        // This runs long after PlayGoldEffect has returned, so addGold is held by shared ownership
        // and the landing coins add to one common count. The coin itself is held by a Ref and
        // tested, as it may already be gone.
        seq.OnComplete([coinRef, addGold, perCoin, goldText] {
            if (coinRef)
                coinRef->scene().Destroy(*coinRef);
            *addGold += perCoin;
            SetText(goldText, std::to_string(*addGold));
        });
        tweenList.push_back(seq);
    }
}

void MainUI::cleanAllSequence() {
    for (engine::Tween& tween : tweenList)
        tween.Kill();
    tweenList.clear();
    // fillSlot_ is an index into the list just emptied. If it were kept, the next fill tween would
    // be written outside the vector.
    fillSlot_.reset();
}

void MainUI::OnDestroy() {
    cleanAllSequence();
    // Most click handlers capture this object, so their subscriptions must not outlast it.
    clicks_.clear();
    if (!subscribed_)
        return;
    // Off gets the same object and handler name as On did in Awake, with an empty function, so the
    // name strings in both places must stay equal.
    if (EventManager* bus = EventManager::Instance()) {
        bus->Off(CTEventType::GAME_OVER, CallBack(*this, "OnGameOver", {}));
        bus->Off(CTEventType::PLAYER_RANKING, CallBack(*this, "OnGameRanking", {}));
        bus->Off(CTEventType::PLAYER_LVL_PROGRESS, CallBack(*this, "OnPlayerLvlProgress", {}));
    }
    subscribed_ = false;
}

}  // namespace racer
