#pragma once
// The host's draw list of pictures. drawAll sets the 320 by 240 screen
// projection (y up from the bottom edge) and draws every visible picture held,
// lowest depth first, pictures of equal depth in the order they were added.
// Adding a picture already held does nothing.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "app/CBillboard.h"

class CDrawManager {
public:
    static CDrawManager* Instance();

    void add(const boost::shared_ptr<CBillboard>& picture);
    void remove(const boost::shared_ptr<CBillboard>& picture);
    void drawAll();
    void deleteAll();

    const std::vector<boost::shared_ptr<CBillboard>>& elements() const { return m_elements; }

    // Sets the screen projection drawAll uses (also used by CText::draw).
    static void SetScreenProjection();

private:
    std::vector<boost::shared_ptr<CBillboard>> m_elements;
};
