/*
 * Answers every static query from the InputSystem of the scene that is current at the moment of
 * the call. No input state is kept here: each function fetches the system through System() and
 * passes its arguments on unchanged.
 */
#include "Input.h"

#include "../engine/Application.h"
#include "../engine/Scene.h"
#include "InputSystem.h"

namespace engine {

namespace {

// Looked up on each call and not kept in a static: after a change of scene a stored reference
// would still name the former scene's system.
InputSystem& System() {
    return Application::Current().scene().System<InputSystem>();
}

}  // namespace

bool Input::GetKey(std::string_view key) {
    return System().GetKey(key);
}
bool Input::GetKeyDown(std::string_view key) {
    return System().GetKeyDown(key);
}
bool Input::GetKeyUp(std::string_view key) {
    return System().GetKeyUp(key);
}
float Input::GetAxis(std::string_view axis) {
    return System().GetAxis(axis);
}
float Input::GetAxisRaw(std::string_view axis) {
    return System().GetAxisRaw(axis);
}
bool Input::GetButton(std::string_view button) {
    return System().GetButton(button);
}
bool Input::GetButtonDown(std::string_view button) {
    return System().GetButtonDown(button);
}
bool Input::GetButtonUp(std::string_view button) {
    return System().GetButtonUp(button);
}
Vector2 Input::mousePosition() {
    return System().mousePosition();
}
Vector2 Input::mouseScrollDelta() {
    return System().mouseScrollDelta();
}
bool Input::GetMouseButton(int button) {
    return System().GetMouseButton(button);
}
bool Input::GetMouseButtonDown(int button) {
    return System().GetMouseButtonDown(button);
}
bool Input::GetMouseButtonUp(int button) {
    return System().GetMouseButtonUp(button);
}
bool Input::anyKey() {
    return System().anyKey();
}
bool Input::anyKeyDown() {
    return System().anyKeyDown();
}

}  // namespace engine
