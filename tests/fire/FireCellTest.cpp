// FireCell: set-up values, heating and ignition, the burning step with its looks, the stall
// count and the switch-off.
#include <gtest/gtest.h>

#include <memory>

#include "FireWorld.h"
#include "fire/FireCell.h"
#include "fire/FireGrassRemover.h"
#include "fire/FireVisualManager.h"
#include "platform/engine/Transform.h"

namespace {

// The length of one Step in seconds. Heating and burning are both scaled by it, so the expected
// temperatures and step counts below are multiples of it.
constexpr float kDt = 1.0f / 60.0f;

// The threshold is a fraction of the fuel, so 1.5 fuel dies down below 0.2 * 1.5 = 0.3. The
// combustion value burns 5 fuel per second, about 0.083 per step, and a cell size of 1 makes spawn
// fractions equal to world units.
fire::CellData Data(float hp, float fuel, float moisture = 0, float air = 0, float speed = 20) {
    fire::CellData d;
    d.HP = hp;
    d.fuel = fuel;
    d.moisture = moisture;
    d.threshold = 0.2f;
    d.combustionValue = 5;
    d.airTemperature = air;
    d.propagationSpeed = speed;
    d.cellSize = 1;
    return d;
}

// Tests single cells without a grid: each test plays the grid's part and calls HeatsUp, GridUpdate
// and StallStep itself, in the order it wants to examine. Cell state changes inside those calls,
// while the looks of the flames follow only when Step runs frames, so checks on Visual come after
// a Step.
class FireCellTest : public FireWorld {
protected:
    FireCellTest() { Step(1); }  // a frame has passed: the frame time is 1/60 s

    fire::FireCell& Cell(const fire::CellData& data,
                         std::vector<engine::Vector2> spawns = {{0.5f, 0.5f}},
                         engine::Vector3 at = {5, 0, 5}) {
        engine::GameObject& object = Create("FireCell");
        object.transform().setPosition(at);
        fire::FireCell& cell = object.AddComponent<fire::FireCell>();
        // SetupCell has to come before any heating, since it supplies the starting temperatures,
        // the flame prefab and the spawn positions that HeatsUp works with.
        cell.SetupCell(false, Flames(), data, "Terrain",
                       std::make_shared<const std::vector<engine::Vector2>>(std::move(spawns)));
        return cell;
    }
    // An index without a flame throws through at(), so asking before the first heating fails the
    // test; a flame lacking the component gives null.
    static fire::FireVisualManager* Visual(const fire::FireCell& cell, std::size_t i = 0) {
        return cell.fires().at(i)->GetComponent<fire::FireVisualManager>();
    }
};

}  // namespace

TEST_F(FireCellTest, SetUpGivesTheStartingTemperatures) {
    struct Case {
        fire::CellData data;
        float ignition, fire, threshold;
    };
    // Fire temperature is speed plus fuel over hit points, 20 + 1.5 / 1.5 = 21 and 10 + 3 / 2 =
    // 11.5, and the extinguish threshold is 0.2 of the fuel. The last row would divide by zero, so
    // the quotient has to be left out.
    const Case cases[] = {
        {Data(1.5f, 1.5f), 1.5f, 21.0f, 0.3f},
        {Data(2, 3, 0.25f, 0.5f, 10), 1.75f, 11.5f, 0.6f},
        {Data(0, 2, 0, 0, 20), 0.0f, 20.0f, 0.4f},  // no hit points: the speed alone
    };
    for (const Case& c : cases) {
        const fire::FireCell& cell = Cell(c.data);
        EXPECT_FLOAT_EQ(cell.ignitionTemperature(), c.ignition);
        EXPECT_FLOAT_EQ(cell.fireTemperature(), c.fire);
        EXPECT_FLOAT_EQ(cell.extinguishThreshold(), c.threshold);
        EXPECT_FALSE(cell.isAlight());
        EXPECT_FALSE(cell.fireInCell());
        EXPECT_TRUE(cell.hasFireBox());
        EXPECT_EQ(cell.fireBox()->position(), engine::Vector3(5, 0, 5));
    }
}

TEST_F(FireCellTest, EachHeatingLowersTheIgnitionTemperatureUntilItIgnites) {
    fire::FireCell& cell = Cell(Data(1.5f, 1.5f));
    cell.HeatsUp();
    EXPECT_TRUE(cell.fireInCell()) << "the first heating makes the flames";
    EXPECT_TRUE(cell.fireProcessHappening());
    // One heating takes off the fire temperature times the frame time: 21 / 60 = 0.35, leaving
    // 1.15.
    EXPECT_FLOAT_EQ(cell.ignitionTemperature(), 1.5f - 21.0f * kDt);
    ASSERT_EQ(cell.fires().size(), 1u);
    EXPECT_EQ(cell.fires()[0]->transform().parent(), &cell.transform());
    // The spawn pair is an offset in x and z from the cell's own position, which is its corner and
    // not its middle.
    EXPECT_EQ(cell.fires()[0]->transform().position(), engine::Vector3(5.5f, 0, 5.5f));
    int heatings = 1;
    // The cap ends the loop for a cell that fails to ignite, so the test fails on the count
    // instead of hanging.
    while (!cell.isAlight() && heatings < 100) {
        cell.HeatsUp();
        ++heatings;
    }
    // Four heatings leave 1.5 - 4 * 0.35 = 0.1, and the fifth goes below zero.
    EXPECT_EQ(heatings, 5);  // 1.5 / (21 / 60) = 4.3 heatings
    EXPECT_TRUE(cell.fireJustStarted());
    EXPECT_EQ(cell.fires().size(), 1u) << "flames are made once";
}

TEST_F(FireCellTest, ACellAtZeroIgnitesInTheSameCallAndSkipsTheHeatLook) {
    fire::FireCell& cell = Cell(Data(1.5f, 1.5f));
    cell.setIgnitionTemperature(0);
    cell.HeatsUp();
    EXPECT_TRUE(cell.isAlight());
    EXPECT_FLOAT_EQ(cell.ignitionTemperature(), 0.0f)
        << "a cell at 0 or below is not heated further";
    // The flames adopt their looks in their own frame updates, so the states cannot be read
    // straight after HeatsUp.
    Step(2);
    const fire::FireVisualManager* visual = Visual(cell);
    EXPECT_TRUE(visual->ignitionStateSet());
    EXPECT_FALSE(visual->heatStateSet()) << "heat and ignition were asked in one frame";
}

TEST_F(FireCellTest, FuelLastsAsLongAsTheCombustionRateSaysAndDiesOutBelowTheThreshold) {
    fire::FireCell& cell = Cell(Data(1.5f, 1.5f));
    cell.setIgnitionTemperature(0);
    cell.HeatsUp();
    Step(2);
    int steps = 0;
    bool dyingShownEarly = false;
    while (cell.isAlight() && steps < 100) {
        const float before = cell.fuel();
        cell.GridUpdate(nullptr);
        ++steps;
        Step(1);
        const bool dying = Visual(cell) != nullptr && Visual(cell)->extinguishStateSet();
        // `before` less one step's burn is the fuel after this step. Dying flames while that is
        // still at or above 0.3 would have come too early.
        if (dying && before - 5.0f * kDt >= 0.3f)
            dyingShownEarly = true;
        // The step that uses up the fuel also switches the flames off, so the look is demanded
        // only while the cell still burns.
        if (cell.isAlight() && cell.fuel() < 0.3f) {
            EXPECT_TRUE(dying) << "below the threshold after step " << steps;
        }
    }
    // 1.5 / (5 / 60) is 18 steps, or 0.3 seconds; the tolerance of one frame allows for rounding
    // that leaves a sliver of fuel after the 18th.
    EXPECT_NEAR(static_cast<float>(steps) * kDt, 0.3f, kDt) << "1.5 fuel at 5 per second";
    EXPECT_FALSE(dyingShownEarly);
    EXPECT_TRUE(cell.extingushed());
    EXPECT_FALSE(cell.fireProcessHappening());
    EXPECT_FALSE(cell.gameObject().activeSelf()) << "switched off, flames and all";
    EXPECT_FALSE(cell.hasFireBox());
}

TEST_F(FireCellTest, AHeatingCellThatMakesNoProgressIsSwitchedOffAfter300Frames) {
    engine::Terrain& terrain = MakeTerrain();
    fire::FireManager& manager = MakeManager(&terrain);
    fire::FireGrassRemover& remover = CreateWith<fire::FireGrassRemover>("Remover");
    // The remover configures itself from the manager in its first frame; without this step it
    // could not take the grass away below.
    Step(1);
    ASSERT_TRUE(remover.configured());
    fire::FireCell& cell = Cell(Data(1.5f, 1.5f));
    cell.setFireTemperature(-5);  // beyond the falloff: heating raises the ignition temperature

    // More than 300 frames on purpose: each heating resets the stall count, so a cell that is
    // still being heated is not given up even though it moves away from ignition.
    for (int frame = 0; frame < 400; ++frame) {
        cell.HeatsUp();
        cell.StallStep();
    }
    EXPECT_EQ(cell.iginitionCounter(), 0);
    EXPECT_FALSE(cell.extinguish());
    EXPECT_GT(cell.ignitionTemperature(), 1.5f);

    for (int frame = 0; frame < 300; ++frame)
        cell.StallStep();
    // The limit has to be exceeded, not reached: 300 idle frames leave the cell in place and the
    // next one marks it.
    EXPECT_EQ(cell.iginitionCounter(), 300);
    EXPECT_FALSE(cell.extinguish());
    cell.StallStep();  // the 301st frame without heating
    EXPECT_TRUE(cell.extinguish());
    EXPECT_TRUE(cell.gameObject().activeSelf()) << "switched off only at its next grid step";

    // The mark is acted on here. The step gets the remover because a stalled cell loses its grass
    // just as a burnt one does, at row 5, column 5 for a cell at (5, 0, 5).
    cell.GridUpdate(&remover);
    EXPECT_TRUE(cell.extingushed());
    EXPECT_FALSE(cell.gameObject().activeSelf());
    EXPECT_FALSE(cell.isAlight()) << "it never burnt";
    EXPECT_EQ(manager.terrainMap()(5, 5), 0) << "its grass is gone";
    EXPECT_EQ(manager.terrainReplacementMap()(5, 5), 1);
    EXPECT_TRUE(manager.dirty());
}

TEST_F(FireCellTest, GroundWithoutFuelFlaresOnceAndGoesOut) {
    // With no hit points the ignition temperature starts at 0, so a single heating both makes the
    // flames and lights the cell; its one burning step then takes the fuel below zero and ends it.
    fire::FireCell& cell = Cell(Data(0, 0, 0, 0, 0));
    EXPECT_FLOAT_EQ(cell.ignitionTemperature(), 0.0f);
    cell.HeatsUp();
    EXPECT_TRUE(cell.fireInCell());
    EXPECT_TRUE(cell.isAlight());
    cell.GridUpdate(nullptr);
    EXPECT_FALSE(cell.isAlight()) << "not alight after its step: it lights no neighbour";
    EXPECT_LT(cell.fuel(), 0.0f);
    EXPECT_TRUE(cell.extingushed());
    EXPECT_FALSE(cell.gameObject().activeSelf());
}

TEST_F(FireCellTest, ASwitchedOffCellNeverIgnitesAgain) {
    // The fuel of 0.05 is less than the 0.083 one step burns, so a single GridUpdate is enough to
    // put the cell out.
    fire::FireCell& cell = Cell(Data(0, 0.05f, 0, 0, 0));
    cell.HeatsUp();
    cell.GridUpdate(nullptr);
    ASSERT_TRUE(cell.extingushed());
    // At -1 a fresh cell would light at once, so only the extinguished state can hold this one
    // back.
    cell.setIgnitionTemperature(-1);
    cell.HeatsUp();
    EXPECT_FALSE(cell.isAlight());
}

TEST_F(FireCellTest, DeleteLeavesACellWithoutFlamesAlone) {
    fire::FireCell& cell = Cell(Data(1.5f, 1.5f));
    // Before the first heating there are no flames and the call changes nothing, so the cell can
    // still be heated afterwards; once flames exist the same call switches it off.
    cell.Delete();
    EXPECT_TRUE(cell.gameObject().activeSelf());
    cell.HeatsUp();
    cell.Delete();
    EXPECT_FALSE(cell.gameObject().activeSelf());
    EXPECT_FALSE(cell.fireProcessHappening());
}

TEST_F(FireCellTest, EverySpawnPositionGetsAFlameAndEveryFlameItsLooks) {
    fire::FireCell& cell = Cell(Data(1.5f, 1.5f), {{0.25f, 0.25f}, {0.75f, 0.75f}});
    cell.HeatsUp();
    ASSERT_EQ(cell.fires().size(), 2u);
    EXPECT_EQ(cell.fires()[0]->transform().position(), engine::Vector3(5.25f, 0, 5.25f));
    EXPECT_EQ(cell.fires()[1]->transform().position(), engine::Vector3(5.75f, 0, 5.75f));
    Step(2);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(Visual(cell, i)->heatStateSet()) << i;
    // The second look is asked for in a later frame than the first, so both flames go through heat
    // and ignition in turn, unlike a cell that lights in its first heating.
    cell.setIgnitionTemperature(0);
    cell.HeatsUp();
    Step(1);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(Visual(cell, i)->ignitionStateSet()) << i;
}
