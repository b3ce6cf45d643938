#pragma once
// AndroidBridge: calls into Java objects of the Android runtime. Android builds use JNI through
// SDL; every other build records the calls (and logs them) so the game code runs the same path.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A Java-side failure (missing class or method, a thrown exception), raised to the caller.
class AndroidBridgeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A handle on a Java object; released when the handle is destroyed.
class JavaObject {
public:
    virtual ~JavaObject() = default;
    virtual std::string_view className() const = 0;
};

class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;

    /// A new object of `className` ("com.example.Tool") made with its no-argument constructor.
    virtual std::unique_ptr<JavaObject> NewObject(std::string_view className) = 0;
    /// The activity hosting the app (the player class's current activity).
    virtual std::unique_ptr<JavaObject> CurrentActivity() = 0;
    /// Calls `void method(Activity, long)` on `target`.
    virtual void CallVoid(JavaObject& target, std::string_view method, JavaObject& activity,
                          std::int64_t value) = 0;

    /// The bridge of this build: JNI on Android, the recording bridge elsewhere.
    static AndroidBridge& Instance();
};

/// One call seen by the recording bridge.
struct RecordedJavaCall {
    std::string className;
    std::string method;
    std::int64_t value = 0;
};

/// The off-Android bridge: logs "AndroidBridge: <class>.<method>(activity, <value>)" and keeps the
/// calls of the running process.
class RecordingAndroidBridge final : public AndroidBridge {
public:
    std::unique_ptr<JavaObject> NewObject(std::string_view className) override;
    std::unique_ptr<JavaObject> CurrentActivity() override;
    void CallVoid(JavaObject& target, std::string_view method, JavaObject& activity,
                  std::int64_t value) override;

    const std::vector<RecordedJavaCall>& calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }

private:
    std::vector<RecordedJavaCall> calls_;
};

}  // namespace engine
