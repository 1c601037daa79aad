// The headless capture of the real program: an offscreen frame written as a PNG of the
// virtual screen's size, with no display.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the game binary through the shell with all output dropped and gives its exit code. A
// process ended by a signal gives -1, which equals neither the 0 nor the 2 the tests expect.
int runGame(const std::string& args) {
    const std::string cmd = std::string(PITGOBBLER_BINARY) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path scratch(const std::string& name) {
    fs::path p =
        fs::temp_directory_path() / ("pg-capture-" + std::to_string(::getpid()) + "-" + name);
    // Only clears the path and creates nothing, so a PNG found there later was written by this
    // run.
    fs::remove_all(p);
    return p;
}

TEST(Capture, WritesThePngAtTheVirtualScreenSize) {
    struct Case {
        const char* size;
        int width, height;
    };
    // An empty size leaves the flag out and so checks the default, 540x960.
    for (const Case& c : {Case{"", 540, 960}, Case{"--size 360x640", 360, 640}}) {
        const fs::path dir = scratch("data");
        const fs::path png = scratch("frame.png");
        ASSERT_EQ(runGame("--headless --data-dir " + dir.string() + " " + c.size + " --capture " +
                          png.string() + " --capture-frame 20"),
                  0)
            << c.size;
        int w = 0, h = 0, n = 0;
        // The final 3 forces three bytes a pixel whatever the file stores, which the 3 * i
        // indexing below relies on.
        unsigned char* data = stbi_load(png.c_str(), &w, &h, &n, 3);
        ASSERT_NE(data, nullptr) << c.size;
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        std::set<unsigned> colours;
        // Samples every seventh pixel. Neither width is a multiple of 7, so the sampled columns
        // shift from row to row.
        for (int i = 0; i < w * h; i += 7)
            colours.insert(unsigned(data[3 * i]) << 16 | unsigned(data[3 * i + 1]) << 8 |
                           data[3 * i + 2]);
        EXPECT_GT(colours.size(), 200u) << "a drawn frame, not one flat colour";
        stbi_image_free(data);
        fs::remove_all(dir);
        fs::remove(png);
    }
}

TEST(Capture, BadRequestsAreRefusedWithUsageErrors) {
    const fs::path png = scratch("refused.png");
    EXPECT_EQ(runGame("--capture " + png.string()), 2) << "a capture needs --headless";
    for (const char* size : {"540", "0x960", "540x", "12x12", "540x960x2"})
        EXPECT_EQ(runGame(std::string("--headless --frames 1 --size ") + size), 2) << size;
    // A refused request must leave no file behind.
    EXPECT_FALSE(fs::exists(png));
}

}  // namespace
