/*
 * Calls Java objects from native code on Android and imitates those calls elsewhere by logging and
 * storing them. Callers get handles from NewObject and CurrentActivity, then pass both to CallVoid
 * on the same bridge, which Instance picks at compile time. The JNI side fetches the environment
 * afresh for each operation, loads classes through the activity and holds objects by global
 * reference. A failed lookup or a Java exception is cleared and reaches the caller as an
 * AndroidBridgeError.
 */
#include "platform/services/AndroidBridge.h"

#include <string>

#include "platform/engine/Log.h"

#ifdef __ANDROID__
#include <SDL.h>  // SDL_AndroidGetJNIEnv, SDL_AndroidGetActivity
#include <jni.h>
#endif

namespace engine {

namespace {

// Holds no more than a class name, which is all that the recording CallVoid reads from its target.
class RecordedObject final : public JavaObject {
public:
    explicit RecordedObject(std::string className) : className_(std::move(className)) {}
    std::string_view className() const override { return className_; }

private:
    std::string className_;
};

}  // namespace

std::unique_ptr<JavaObject> RecordingAndroidBridge::NewObject(std::string_view className) {
    return std::make_unique<RecordedObject>(std::string(className));
}

std::unique_ptr<JavaObject> RecordingAndroidBridge::CurrentActivity() {
    return std::make_unique<RecordedObject>("android.app.Activity");
}

void RecordingAndroidBridge::CallVoid(JavaObject& target, std::string_view method,
                                      JavaObject& activity, std::int64_t value) {
    (void)activity;
    RecordedJavaCall call{std::string(target.className()), std::string(method), value};
    Log::Info("AndroidBridge: " + call.className + "." + call.method + "(activity, " +
              std::to_string(value) + ")");
    calls_.push_back(std::move(call));
}

#ifdef __ANDROID__
namespace {

// A JNIEnv belongs to one thread, so callers ask for it each time instead of storing it.
JNIEnv* Env() {
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    if (env == nullptr)
        throw AndroidBridgeError("AndroidBridge: no JNI environment on this thread");
    return env;
}

/// Turns a pending Java exception into an AndroidBridgeError naming what was tried.
void ThrowIfPending(JNIEnv* env, const std::string& what) {
    if (!env->ExceptionCheck())
        return;
    jthrowable thrown = env->ExceptionOccurred();
    // Cleared before the lookups below, because JNI forbids most calls while an exception is
    // pending; thrown stays valid as a local reference.
    env->ExceptionClear();
    std::string detail = "Java exception";
    if (thrown != nullptr) {
        jclass throwable = env->FindClass("java/lang/Throwable");
        jmethodID toString = env->GetMethodID(throwable, "toString", "()Ljava/lang/String;");
        if (auto text = static_cast<jstring>(env->CallObjectMethod(thrown, toString))) {
            if (const char* chars = env->GetStringUTFChars(text, nullptr)) {
                detail = chars;
                env->ReleaseStringUTFChars(text, chars);
            }
            env->DeleteLocalRef(text);
        }
        // toString may itself have thrown, and that must not stay pending when control returns to
        // Java.
        env->ExceptionClear();
        env->DeleteLocalRef(throwable);
        env->DeleteLocalRef(thrown);
    }
    throw AndroidBridgeError("AndroidBridge: " + what + ": " + detail);
}

// Takes over a local reference: it is turned into a global one, which outlives the current native
// call and works on other threads, and then deleted, so the caller must not use it again.
class JniObject final : public JavaObject {
public:
    JniObject(JNIEnv* env, jobject local, std::string className)
        : object_(env->NewGlobalRef(local)), className_(std::move(className)) {
        env->DeleteLocalRef(local);
    }
    // The handle may be destroyed on another thread than the one that made it, so the environment
    // is fetched again.
    ~JniObject() override {
        if (object_ != nullptr)
            Env()->DeleteGlobalRef(object_);
    }
    std::string_view className() const override { return className_; }
    jobject get() const { return object_; }

private:
    jobject object_;
    std::string className_;
};

/// App classes are loaded through the activity's class loader: FindClass on a thread started
/// from native code only sees the system classes.
jclass LoadAppClass(JNIEnv* env, std::string_view className) {
    const std::string name(className);
    // SDL hands out a new local reference here, which is why it is deleted further down.
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    if (activity == nullptr)
        throw AndroidBridgeError("AndroidBridge: no activity to load " + name);
    jclass activityClass = env->GetObjectClass(activity);
    jmethodID getClassLoader =
        env->GetMethodID(activityClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    ThrowIfPending(env, "getClassLoader");
    jobject loader = env->CallObjectMethod(activity, getClassLoader);
    ThrowIfPending(env, "getClassLoader");
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID loadClass =
        env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    jstring javaName = env->NewStringUTF(name.c_str());
    // loadClass takes the dotted name, as in com.example.Tool, where FindClass wants slashes.
    auto loaded = static_cast<jclass>(env->CallObjectMethod(loader, loadClass, javaName));
    // Deleting references is allowed with an exception pending, so they go before the check, which
    // may throw past this point.
    env->DeleteLocalRef(javaName);
    env->DeleteLocalRef(loaderClass);
    env->DeleteLocalRef(loader);
    env->DeleteLocalRef(activityClass);
    env->DeleteLocalRef(activity);
    ThrowIfPending(env, "load class " + name);
    if (loaded == nullptr)
        throw AndroidBridgeError("AndroidBridge: class " + name + " not found");
    return loaded;
}

class JniAndroidBridge final : public AndroidBridge {
public:
    std::unique_ptr<JavaObject> NewObject(std::string_view className) override {
        JNIEnv* env = Env();
        jclass cls = LoadAppClass(env, className);
        jmethodID constructor = env->GetMethodID(cls, "<init>", "()V");
        ThrowIfPending(env, std::string(className) + ".<init>()");
        jobject object = env->NewObject(cls, constructor);
        env->DeleteLocalRef(cls);
        ThrowIfPending(env, "new " + std::string(className));
        return std::make_unique<JniObject>(env, object, std::string(className));
    }

    std::unique_ptr<JavaObject> CurrentActivity() override {
        JNIEnv* env = Env();
        auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
        if (activity == nullptr)
            throw AndroidBridgeError("AndroidBridge: no current activity");
        // The name is a fixed label, not the activity's real class; the handle takes over the
        // local reference.
        return std::make_unique<JniObject>(env, activity, "android.app.Activity");
    }

    void CallVoid(JavaObject& target, std::string_view method, JavaObject& activity,
                  std::int64_t value) override {
        JNIEnv* env = Env();
        // Unchecked casts: both handles must come from this bridge, since a RecordedObject has no
        // jobject to give.
        auto& object = static_cast<JniObject&>(target);
        auto& host = static_cast<JniObject&>(activity);
        const std::string name(method);
        jclass cls = env->GetObjectClass(object.get());
        // The plugin may declare its first parameter as the Activity or as its Context base.
        jmethodID id = env->GetMethodID(cls, name.c_str(), "(Landroid/app/Activity;J)V");
        // A failed GetMethodID returns null and leaves NoSuchMethodError pending, which has to be
        // cleared before the second lookup.
        if (id == nullptr) {
            env->ExceptionClear();
            id = env->GetMethodID(cls, name.c_str(), "(Landroid/content/Context;J)V");
        }
        env->DeleteLocalRef(cls);
        // With neither signature found, the error from the second lookup is raised here.
        ThrowIfPending(env, std::string(target.className()) + "." + name);
        if (id == nullptr) {
            throw AndroidBridgeError("AndroidBridge: " + std::string(target.className()) +
                                     " has no " + name + "(Activity, long)");
        }
        env->CallVoidMethod(object.get(), id, host.get(), static_cast<jlong>(value));
        ThrowIfPending(env, std::string(target.className()) + "." + name);
    }
};

}  // namespace

AndroidBridge& AndroidBridge::Instance() {
    static JniAndroidBridge bridge;
    return bridge;
}
#else
AndroidBridge& AndroidBridge::Instance() {
    static RecordingAndroidBridge bridge;
    return bridge;
}
#endif

}  // namespace engine
