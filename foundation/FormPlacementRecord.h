#pragma once
#include <QtGlobal>

// A window's placement as its file keeps it: outer bounds in twips and the state
// (0 normal, 1 minimised, 2 maximised).
struct FormPlacementRecord {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    qint16 windowState = 0;
};
