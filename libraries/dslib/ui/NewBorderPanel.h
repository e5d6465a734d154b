#pragma once
// A panel drawn as a nine-piece frame: four corners, four edges and a centre,
// all named after one resource base name plus fixed suffixes. Edges and
// centre are stretched to the box (their frame's last column or row repeats),
// and the frame lies inside the box (the default) or around it. The panel
// draws nothing itself; its nine pieces are its children. A missing piece is
// simply absent and counts as size 0.

#include "dslib/data/ResourceLoader.h"
#include "dslib/ui/Panel.h"

#include <array>
#include <string>

namespace dslib {

class NewSpriteObject;

class NewBorderPanel : public Panel {
public:
    static constexpr unsigned CLASS_ID = 7;
    enum Piece { CENTRE = 0, TOP, BOTTOM, LEFT, RIGHT, TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT, PIECE_COUNT };
    static const char* const ms_suffixes[PIECE_COUNT];

    // Whether pieces read their sprite parameters and are anchored at the top
    // left corner of their art. Set by the title's start-up.
    static bool ms_useProperties;

    NewBorderPanel(unsigned id, const std::string& resource);
    ~NewBorderPanel() override;

    bool instanceOf(unsigned id) const override;
    int assignFromJsonData(const Json::JsonValue* value) override;
    void setPriority(int priority) override;
    void setBoundingBox(const basic_sBox<int>& box) override;
    void setColor(unsigned short color) override;
    void setOpacity(int opacity) override;

    void setResource(const std::string& name);
    std::string getResource() const { return m_resourceName; }
    void setPositions();

    NewSpriteObject* getPiece(Piece piece) const { return m_pieces[piece]; }
    bool hasInnerBorder() const { return m_hasInnerBorder != 0; }
    void setInnerBorder(bool inner) { m_hasInnerBorder = inner ? 1 : 0; }

private:
    void deletePieces();

    std::array<ResourceRef<ResourceData, 0>, PIECE_COUNT> m_resources;
    std::array<NewSpriteObject*, PIECE_COUNT> m_pieces{};
    std::string m_resourceName;
    std::uint8_t m_hasInnerBorder = 1;
};

} // namespace dslib
