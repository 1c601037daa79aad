#pragma once
// Procedural low-poly models of the level: path pieces, street overlays, grounds,
// buildings of the five themes, props and diamonds. Every mesh is in world units with its
// origin on the ground at the model's centre (path pieces: at the start of the piece,
// extending along +z), coloured per vertex; the scene gives each copy its scale.
#include "game/scene/Models.h"

namespace game::levelmodels {

using MeshPtr = std::shared_ptr<const pg::Mesh>;

// Half-widths of the street, shared by the pieces, the overlays and the grounds.
inline constexpr float kPieceHalfWidth = 3.4f;
inline constexpr float kStreetHalfWidth = 2.5f;

// Path pieces. `length` along +z; a turn's far end is shifted sideways by `shift`. The end
// piece also reaches `back` units behind its origin, over the gap the path leaves there.
MeshPtr pathBegin(float length);
MeshPtr pathBlock(int variant, float length);
MeshPtr pathTurn(int variant, float length, float shift);
MeshPtr pathEnd(float back, float length);

// Street overlays from z0 to z1 (world z, centred on x = 0 of their object).
MeshPtr streetCity(float z0, float z1);
MeshPtr streetWestern(float z0, float z1);

// Grounds with four sub-meshes: slots 0..2 take the theme's ground material, slot 3 keeps
// its own (kerbs, distant hills, lot borders).
MeshPtr groundNear(float z0, float z1);
MeshPtr groundFar(float z0, float z1);
// Building lots of one slab, in slab units (the slab is scaled).
MeshPtr slabLots();

// Buildings: footprint within about 4.2 x 4.2, so a right-angle turn never reaches the
// street. Western buildings face -z.
MeshPtr cityBuilding(int variant);
MeshPtr hightCityBuilding(int variant);
MeshPtr japanBuilding(int variant);
MeshPtr chinaBuilding(int variant);
MeshPtr westernBuilding(int variant);

// Props.
MeshPtr grassTuft(int variant);
MeshPtr japanTree(int variant);
MeshPtr cityCar(int variant);     // facing +z
MeshPtr westernCar(int variant);  // wagons and coaches, facing +z
MeshPtr cityProp(int variant);
MeshPtr japanProp(int variant);
MeshPtr westernProp(int variant);
MeshPtr chinaCar(int variant);  // rickshaws, tricycles and taxis, facing +z
MeshPtr chinaProp(int variant);
// Red brick pavements with a gold edge along both sides of the street, from z0 to z1.
MeshPtr chinaPavement(float z0, float z1);
// Strings of red lanterns along both sides of the street, from a red post at z = 0 to
// `length` (where the next row's post stands).
MeshPtr chinaLanternRow(float length);

MeshPtr diamond();
MeshPtr endDiamond();

inline constexpr int kCityBuildings = 4, kHightCityBuildings = 4, kJapanBuildings = 4,
                     kChinaBuildings = 5, kWesternBuildings = 4, kGrassTufts = 3, kJapanTrees = 3,
                     kCityCars = 4, kWesternCars = 2, kCityProps = 5, kJapanProps = 4,
                     kWesternProps = 4, kChinaCars = 3, kChinaProps = 4;

}  // namespace game::levelmodels
