/*
 * Forwards each read and write to the Application that is current at the moment of the call, so
 * the class holds no state of its own.
 */
#include "Time.h"

#include "Application.h"

namespace engine {

float Time::deltaTime() {
    return Application::Current().deltaTime;
}
float Time::unscaledDeltaTime() {
    return Application::Current().unscaledDeltaTime;
}
double Time::time() {
    return Application::Current().time;
}
double Time::unscaledTime() {
    return Application::Current().unscaledTime;
}
float Time::timeScale() {
    return Application::Current().timeScale;
}
// A negative scale such as -0.5 is stored as 0, so scaled time stops instead of running backwards.
void Time::setTimeScale(float scale) {
    Application::Current().timeScale = scale < 0 ? 0 : scale;
}
long long Time::frameCount() {
    return Application::Current().frameCount;
}
int Time::targetFrameRate() {
    return Application::Current().targetFrameRate;
}
void Time::setTargetFrameRate(int fps) {
    Application::Current().targetFrameRate = fps;
}

}  // namespace engine
