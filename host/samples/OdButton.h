#pragma once
// The sample screens' image-and-text button: three pictures (normal,
// highlight, disabled) of which exactly one is shown, and a caption that the
// owning screen draws each frame. The pictures go into the host draw manager
// when the button is made; the owner removes them when it leaves.

#include <cstdint>

#include <boost/shared_ptr.hpp>
#include <glibmm/ustring.h>

#include "app/CBillboard.h"
#include "app/CText.h"
#include "devices/CDebugKSV.h"

class OdButton {
public:
    OdButton();

    // Paths are used as given (full paths). enabled 0 shows the disabled look.
    void createButton(Glib::ustring normalPath, Glib::ustring highlightPath, Glib::ustring disabledPath,
                      Glib::ustring caption, std::uint16_t left, std::uint16_t bottom, std::uint16_t width,
                      std::uint16_t height, std::uint8_t enabled);

    void setNormal();
    void setPressed();
    void setDisabled();

    // True when (x, y) lies strictly inside the rectangle (edges miss).
    bool hitTest(int x, int y) const;

    void setEnabled(std::uint8_t enabled) { mEnabled = enabled; }
    std::uint8_t isEnabled() const { return mEnabled; }
    void setCaption(const Glib::ustring& caption);
    const Glib::ustring& getCaption() const { return mCaption; }

    const boost::shared_ptr<CBillboard>& normalPicture() const { return mNormal; }
    const boost::shared_ptr<CBillboard>& highlightPicture() const { return mHighlight; }
    const boost::shared_ptr<CBillboard>& disabledPicture() const { return mDisabled; }
    const boost::shared_ptr<CText>& captionText() const { return mText; }

    // Removes the three pictures from the host draw manager.
    void removePictures();

private:
    Glib::ustring mNormalPath;
    Glib::ustring mHighlightPath;
    Glib::ustring mDisabledPath;
    Glib::ustring mCaption;
    std::uint8_t mEnabled = 0;
    boost::shared_ptr<CBillboard> mNormal;
    boost::shared_ptr<CBillboard> mDisabled;
    boost::shared_ptr<CBillboard> mHighlight;
    boost::shared_ptr<CText> mText;
    std::uint16_t mLeft = 0;
    std::uint16_t mBottom = 0;
    std::uint16_t mWidth = 0;
    std::uint16_t mHeight = 0;
    Corvane::Halvex::CDebugKSV mDebug;
};
