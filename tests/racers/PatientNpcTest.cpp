// Patients step by step: sight and reach, the doctor's timed run and treatment, the wrong
// occupation kept slow until the patient vanishes, and the shared timed-run arithmetic.
#include <gtest/gtest.h>

#include <set>

#include "RacerWorld.h"
#include "platform/animation/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "racers/Charactor.h"
#include "racers/NpcMotion.h"
#include "racers/PatientNpc.h"

namespace racer {
namespace {

using S = CharactorStatus;

// Puts one racer and one patient on a stretch of patient ground and lets the tests step the world
// until a meeting reaches a given point. By default the racer starts at z 0, the patient at 6 and
// its end marker is at 16. The patient reports itself through the racer's meetType, the ground
// rule turns that into the racer's speed and status, and the patient in turn moves by the racer's
// speed and occupation. The tests therefore often step once more between a report and its effect.
struct PatientScene {
    RacerWorld world;
    Charactor* racer = nullptr;
    PatientNpc* patient = nullptr;

    PatientScene(int occupationId, float racerZ = 0, float patientZ = 6, float endZ = 16) {
        engine::GameObject& road = world.AddRoad(0);
        world.AddSegment(road, "patient", -5, 60);
        patient = &world.AddPatient(road, patientZ, endZ);
        racer = &world.AddPlayer(0, racerZ);
        // A negative id leaves the racer without an occupation. On patient ground such a racer
        // keeps the speed it has, so the tests that need it standing use this.
        if (occupationId >= 0)
            racer->SetOccupation(occupationId);
        world.Step();  // first frame: the racer registers with the patient
        racer->isCanMove = true;
    }
    // Positive while the patient is ahead of the racer.
    float Gap() const {
        return patient->transform().position().z - racer->transform().position().z;
    }
    // The value the animator was given, read apart from status(), so that a status changed without
    // its clip is noticed.
    int PatientState() const {
        return patient->gameObject().GetComponentInChildren<engine::Animator>(true)->GetInteger(
            "state");
    }
};

TEST(PatientNpcTest, DoctorIsOutrunToTheEndMarkerThenTreatsThePatient) {
    PatientScene s(occupation::kDoctor);
    ASSERT_EQ(s.patient->target, engine::Ref<Charactor>(s.racer));
    const int idle = s.PatientState();
    EXPECT_EQ(idle, s.patient->idleValue());

    // Walking up at 4: nothing is reported until the patient has it within 2 units.
    ASSERT_TRUE(s.world.StepUntil([&] { return s.racer->meetType == meettype::kPatient; }, 5));
    EXPECT_LT(s.Gap(), 2.05f);
    EXPECT_GT(s.Gap(), 1.5f);
    s.world.Step();
    EXPECT_EQ(s.racer->charactorStatus, S::RUN);
    EXPECT_FLOAT_EQ(s.racer->runSpeed, 8);
    EXPECT_EQ(s.patient->status(), S::RUN);
    EXPECT_EQ(s.PatientState(), 2);

    // From here the doctor has about 10 units to go, from 4 to 14, and the patient 10, from 6 to
    // 16. Equal distances in equal time make the patient run at about the doctor's own 8.
    ASSERT_TRUE(s.world.StepUntil([&] { return s.patient->caught(); }, 5));
    EXPECT_GE(s.patient->transform().position().z, 16 - 1e-3);
    EXPECT_NEAR(s.racer->transform().position().z, 14, 0.3)
        << "caught just as the doctor is 2 units short";
    EXPECT_EQ(s.racer->charactorStatus, S::STABBING);
    EXPECT_FALSE(s.racer->isCanChgCharactor);
    EXPECT_EQ(s.patient->status(), S::KNELLE);
    EXPECT_EQ(s.PatientState(), 8);
    // Once caught, the patient's controller is off and the racer can't change occupation until the
    // treatment is over.
    EXPECT_FALSE(s.patient->gameObject().GetComponent<engine::CharacterController>()->enabled());
    EXPECT_NEAR(s.patient->transform().eulerAngles().y, 180, 1) << "it turns to face the doctor";
    s.world.Step();
    EXPECT_EQ(s.racer->meetType, meettype::kNothing);

    // The shot ends, the patient's kneeling ends in a green cloud.
    ASSERT_TRUE(s.world.StepUntil([&] { return !s.patient->gameObject().activeSelf(); }, 3));
    EXPECT_TRUE(s.racer->isCanChgCharactor);
    EXPECT_EQ(CountActive(s.world.scene(), "CloudExplosionGreen(Clone)"), 1);
    // With the meeting cleared, the ground rule gives a doctor on patient ground its ordinary walk
    // at 4 again.
    ASSERT_TRUE(s.world.StepUntil([&] { return s.racer->charactorStatus == S::WALK; }, 2));
    EXPECT_FLOAT_EQ(s.racer->runSpeed, 4);
}

TEST(PatientNpcTest, WrongOccupationIsKeptSlowUntilThePatientVanishes) {
    PatientScene s(occupation::kFirefighter);
    ASSERT_TRUE(s.world.StepUntil([&] { return s.racer->meetType == meettype::kPatient; }, 5));
    s.world.Step();
    EXPECT_EQ(s.racer->charactorStatus, S::COVERMONTH);
    EXPECT_FLOAT_EQ(s.racer->runSpeed, 2);
    EXPECT_EQ(s.patient->status(), S::WALK);
    EXPECT_EQ(s.PatientState(), s.patient->walkValue());
    const float gap = s.Gap();
    // In 2 s at speed 2 the racer covers 4 units. The patient, met near z 6, must do the same and
    // stand near 10, hence the bound of 9 below.
    s.world.StepSeconds(2);
    EXPECT_NEAR(s.Gap(), gap, 0.2) << "the patient backs away at the racer's pace";
    EXPECT_GT(s.patient->transform().position().z, 9);

    float vanishedAt = 0;
    // The position is noted inside the condition, in the very frame the patient is found inactive,
    // so that no later step can alter it.
    ASSERT_TRUE(s.world.StepUntil(
        [&] {
            if (s.patient->gameObject().activeSelf())
                return false;
            vanishedAt = s.patient->transform().position().z;
            return true;
        },
        10));
    EXPECT_GT(vanishedAt, 15);
    EXPECT_EQ(s.racer->meetType, meettype::kNothing) << "reset at once, in the vanishing frame";
    // This meeting ends in DIE, not in the KNELLE of a treated patient, although both leave the
    // same green cloud.
    EXPECT_EQ(s.patient->status(), S::DIE);
    EXPECT_EQ(CountActive(s.world.scene(), "CloudExplosionGreen(Clone)"), 1);
    // A report scheduled before the vanishing could still land a frame or so later and slow the
    // racer for good, so a few more frames are run before looking again.
    s.world.Step(3);
    EXPECT_EQ(s.racer->meetType, meettype::kNothing) << "no late report after the vanishing";
    EXPECT_EQ(s.racer->charactorStatus, S::WALK);
    EXPECT_FLOAT_EQ(s.racer->runSpeed, 4);
}

// The patient must go on checking the occupation during its run, not just when they meet. A change
// to police turns the run back into a walk and slows the racer.
TEST(PatientNpcTest, DoctorTurningAwayIsTreatedAsWrongFromTheNextFrame) {
    PatientScene s(occupation::kDoctor);
    ASSERT_TRUE(s.world.StepUntil([&] { return s.patient->status() == S::RUN; }, 5));
    s.racer->SetOccupation(occupation::kPolice);
    s.world.Step(2);
    EXPECT_EQ(s.patient->status(), S::WALK);
    EXPECT_EQ(s.racer->charactorStatus, S::COVERMONTH);
}

TEST(PatientNpcTest, NoReactionOutOfReachOrOutOfSight) {
    {
        // The racer stands at 3.8 and the patient at 6, just outside the reach of 2.
        PatientScene s(occupation::kNone, /*racerZ=*/3.8f);  // 2.2 units away, standing
        s.world.StepSeconds(1);
        EXPECT_EQ(s.racer->meetType, meettype::kNothing);
        EXPECT_EQ(s.patient->status(), S::IDLE);
    }
    {
        PatientScene s(occupation::kNone, /*racerZ=*/4.5f);
        // A wall between them hides the racer.
        engine::GameObject& wall = s.world.scene().CreateGameObject("wall");
        // The racer at 4.5 is 1.5 units away and well within reach, so the wall at 5.3 is all that
        // keeps it from being reported. The next test has the same distance without a wall.
        wall.transform().setPosition({0, 0, 5.3f});
        wall.AddComponent<engine::BoxCollider>().setSize({2, 2, 0.1f});
        s.world.Step();  // the report scheduled before the wall stood lands now
        // Cleared by hand, so that a value found after the next second can only come from a new
        // report.
        s.racer->meetType = meettype::kNothing;
        s.world.StepSeconds(1);
        EXPECT_EQ(s.racer->meetType, meettype::kNothing);
    }
}

// Being reported and being met are separate steps: meetType is set by reach and sight alone, while
// the patient starts to move only for a racer with an occupation.
TEST(PatientNpcTest, RacerWithoutOccupationIsReportedButNotMet) {
    PatientScene s(occupation::kNone, /*racerZ=*/4.5f);
    const engine::Vector3 p = s.patient->transform().position();
    s.world.StepSeconds(1);
    EXPECT_EQ(s.racer->meetType, meettype::kPatient);
    EXPECT_EQ(s.patient->status(), S::IDLE);
    EXPECT_NEAR(s.patient->transform().position().z, p.z, 1e-3);
}

TEST(PatientNpcTest, IdleAndWalkAreTwoDifferentAilingLoops) {
    std::set<int> idles;
    // Fixed seeds make the draws repeatable. Twelve worlds are enough for each of the three loops
    // to turn up as the idle one at least once.
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        RacerWorld world(seed);
        engine::GameObject& road = world.AddRoad(0);
        world.AddSegment(road, "patient", -5, 30);
        PatientNpc& patient = world.AddPatient(road, 6, 16);
        Charactor& racer = world.AddPlayer(0, 3);
        // Not the doctor's occupation, so the patient goes into its walk and the second loop gets
        // chosen.
        racer.SetOccupation(0);
        racer.isCanMove = true;
        ASSERT_TRUE(world.StepUntil([&] { return patient.status() == S::WALK; }, 5));
        EXPECT_NE(patient.idleValue(), patient.walkValue());
        for (int v : {patient.idleValue(), patient.walkValue()})
            EXPECT_TRUE(v == 1 || v == 5 || v == 6) << v;
        idles.insert(patient.idleValue());
    }
    EXPECT_EQ(idles.size(), 3u) << "the idle loop is drawn from all three";
}

// The speed that brings the NPC to its goal just as the racer covers its own distance: the
// arguments are the NPC's distance, the racer's distance, the racer's speed and the frame time.
TEST(NpcMotionTest, TimedSpeed) {
    const float dt = 1.0f / 300;
    // The racer takes 4 / 8 = 0.5 s, and 6 units in 0.5 s is 12.
    EXPECT_FLOAT_EQ(NpcMotion::TimedSpeed(6, 4, 8, dt), 12);  // the racer needs 0.5 s
    EXPECT_FLOAT_EQ(NpcMotion::TimedSpeed(6, 4, 0, dt), 0) << "a standing racer: the NPC stands";
    // Nothing left to cover and no speed would be 0 / 0, and the result must still be a plain 0.
    EXPECT_FLOAT_EQ(NpcMotion::TimedSpeed(0, 0, 0, dt), 0);
    // The racer has already arrived, so its time is zero. The NPC's time is then one frame: 0.5
    // units in 1/300 s is a speed of 150, large but finite.
    EXPECT_FLOAT_EQ(NpcMotion::TimedSpeed(0.5f, 0, 8, dt), 0.5f / dt)
        << "reaches its goal this frame";
}

}  // namespace
}  // namespace racer
