// pref_helper: drives a PreferenceStore from another process.
//   pref_helper DIR set KEY int|float|string VALUE
//   pref_helper DIR get KEY int|float|string       prints the value
//   pref_helper DIR count N    prints "ready", then raises "counter" N times, each with a large
//                              "payload" beside it
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/engine/Log.h"
#include "platform/storage/PreferenceStore.h"

int main(int argc, char** argv) {
    if (argc < 4)
        return 2;
    engine::PreferenceStore store(argv[1]);
    const std::string_view command = argv[2];
    if (command == "set" && argc == 6) {
        const std::string_view type = argv[4];
        if (type == "int")
            store.SetInt(argv[3], std::atoi(argv[5]));
        else if (type == "float")
            store.SetFloat(argv[3], std::strtof(argv[5], nullptr));
        else
            store.SetString(argv[3], argv[5]);
        return 0;
    }
    if (command == "get" && argc == 5) {
        const std::string_view type = argv[4];
        if (type == "int")
            std::printf("%d\n", store.GetInt(argv[3], -1));
        else if (type == "float")
            std::printf("%.9g\n", store.GetFloat(argv[3], -1));
        else
            std::printf("%s\n", store.GetString(argv[3], "<none>").c_str());
        return 0;
    }
    if (command == "count") {
        const int n = std::atoi(argv[3]);
        const std::string payload(20000, 'x');  // a file big enough to be caught mid-write
        std::printf("ready\n");                 // the last good file is read: kills may come
        std::fflush(stdout);
        for (int i = 0; i < n; ++i) {
            const int next = store.GetInt("counter") + 1;
            store.SetString("payload", payload + std::to_string(next));
            store.SetInt("counter", next);
        }
        return 0;
    }
    return 2;
}
