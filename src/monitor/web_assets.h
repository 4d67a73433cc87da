// The web console's files (src/monitor/web/), built into the program: the daemon serves them itself,
// from memory, and needs no folder of its own at run time.
#pragma once

#include <string_view>
#include <vector>

namespace monitor {

struct WebAsset {
    std::string_view path;  // "/" for index.html, else "/" and the file's name
    std::string_view contentType;
    std::string_view body;
};

const std::vector<WebAsset>& WebAssets();  // defined in the build's generated web_assets.cpp

}  // namespace monitor
