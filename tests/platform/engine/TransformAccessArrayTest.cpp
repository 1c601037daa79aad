/*
 * Checks that a TransformAccessArray survives the destruction of an object it lists.
 */
#include <gtest/gtest.h>

#include "platform/engine/Scene.h"
#include "platform/engine/TransformAccessArray.h"

namespace pg {
namespace {

TEST(TransformAccessArray, APassSkipsDestroyedObjectsAndKeepsIndices) {
    Scene s("test");
    std::vector<Transform*> list;
    for (int i = 0; i < 5; ++i) list.push_back(&s.createObject("Figure")->transform());
    TransformAccessArray access(list);
    s.destroy(list[1]->gameObject());
    s.flushDestroyed();  // its memory is gone; the list must not touch it

    std::vector<std::size_t> seen;
    access.forEach([&](std::size_t i, Transform& t) {
        seen.push_back(i);
        t.setPosition(Vec3(static_cast<float>(i), 0, 0));
    });
    // Index 1 is left out rather than closed up, so data kept in parallel arrays still matches by
    // index.
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 2, 3, 4}));
    EXPECT_EQ(access.at(1), nullptr);
    // The figure at index 4 was given 4 as its x, not 3, its place among the survivors.
    EXPECT_EQ(list[4]->position().x, 4.0f);

    access.dispose();
    EXPECT_FALSE(access.isCreated());
    EXPECT_EQ(access.length(), 0u);
}

}  // namespace
}  // namespace pg
