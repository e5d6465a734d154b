/*
 * Keeps the shared list of pictures and paints it back to front with blending and no depth test,
 * so drawing order alone decides what covers what. The list shares ownership of its pictures until
 * remove or deleteAll.
 */
#include "app/CDrawManager.h"

#include <algorithm>

#include <GLES/gl.h>

#include "app/KeyboardManager.h"

KeyboardManager* KeyboardManager::keyManager = nullptr;

CDrawManager* CDrawManager::Instance()
{
    static CDrawManager manager;
    return &manager;
}

void CDrawManager::add(const boost::shared_ptr<CBillboard>& picture)
{
    if (!picture) return;
    if (std::find(m_elements.begin(), m_elements.end(), picture) != m_elements.end()) return;
    m_elements.push_back(picture);
}

void CDrawManager::remove(const boost::shared_ptr<CBillboard>& picture)
{
    m_elements.erase(std::remove(m_elements.begin(), m_elements.end(), picture), m_elements.end());
}

void CDrawManager::deleteAll()
{
    m_elements.clear();
}

void CDrawManager::SetScreenProjection()
{
    glViewport(0, 0, 320, 240);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, so pictures can give their corners in pixels directly.
    glOrthof(0, 320, 0, 240, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void CDrawManager::drawAll()
{
    SetScreenProjection();
    // Sorting a copy keeps m_elements in adding order, which the stable sort then preserves among
    // equal depths.
    std::vector<boost::shared_ptr<CBillboard>> order = m_elements;
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a->getPosition().z < b->getPosition().z; });
    for (const auto& picture : order)
        picture->draw();
}
