#pragma once
// The 3D image's quality: its render scale and multisampling. `high` is the full look,
// `low` the cheapest rung, `auto` moves along the ladder between them from the renderer's
// own frame times so that frames keep to the display's refresh rate.
//
// The controller knows nothing of OpenGL: it is told, once a frame, what the frame cost
// the renderer and how long after the previous one it began, and it answers with a rung.
#include <array>
#include <string_view>

namespace pg::render {

enum class Quality { Low, High, Auto };

// "low", "high" or "auto"; false (and `out` untouched) for anything else.
bool parseQuality(std::string_view text, Quality& out);
const char* qualityName(Quality q);

struct QualityRung {
    float scale;        // of the resolution the game asked for (itself a fraction of the window)
    int samples;        // multisampling; 0 is none
    bool shadows;       // contact shadows under small things on the ground
    bool fullOutlines;  // the interface's outlined text in full (UIPass::setLightOutlines)
    // The image is a whole fraction of the window (1/2, 1/3 ... the nearest to `scale`)
    // copied to it with each of its pixels made a square of the window's, without
    // filtering: the cheapest copy, and one that neither blurs nor makes pixels of uneven
    // width. Otherwise the image is scaled with filtering.
    bool blocky = false;
    // Meshes' coarse stand-ins (Mesh::coarse) are drawn where they have one.
    bool coarse = false;
};

class AdaptiveQuality {
  public:
    // Rung 0 is `high`, the last rung `low`.
    static constexpr int kRungs = 6;
    static const std::array<QualityRung, kRungs>& ladder();

    explicit AdaptiveQuality(Quality quality = Quality::Auto, double refreshHz = 60.0);

    // A fixed quality jumps to its rung; `auto` starts from the rung it is on.
    void setQuality(Quality quality);
    Quality quality() const { return quality_; }
    // Hertz; 0 or less (a display that does not say) means 60.
    void setRefreshRate(double hz);
    double framePeriod() const { return period_; }

    // One frame: `cost` is the seconds the renderer's work on it took to complete (CPU and
    // GPU), `interval` the seconds since the previous frame began. Returns true when the
    // rung changed. Frames after a stall (a drag of the window, a load) are left out.
    bool frame(double cost, double interval);

    int rung() const { return rung_; }
    const QualityRung& current() const { return ladder()[static_cast<std::size_t>(rung_)]; }

  private:
    void step(int to);
    // Relative cost of drawing at a rung: pixels times the extra work of their samples.
    static double weight(int rung);

    static constexpr int kWindow = 32;
    Quality quality_;
    double period_ = 1.0 / 60.0;
    int rung_ = 0;
    double clock_ = 0.0;  // seconds of frames seen
    // The frames since the last decision.
    std::array<double, kWindow> costs_{}, intervals_{};
    int count_ = 0;
    double windowTime_ = 0.0;
    int settle_ = 0;  // frames still to leave out after a change of rung
    // A rung that was left for being too slow is not tried again before its time; each
    // new failure doubles the wait, so that a load right at a boundary does not make the
    // image flicker between two rungs.
    std::array<double, kRungs> bannedUntil_{}, banLength_{};
    // What rung r costs over rung r + 1 (0: not measured yet): as the last step between
    // them found it, and as a climb found it (or a step down, where cheaper; see `frame`);
    // measured*: the rung and median cost of the last decision.
    std::array<double, kRungs> lastStep_{}, climbCost_{};
    int measuredRung_ = -1;
    double measuredCost_ = 0.0;
};

}  // namespace pg::render
