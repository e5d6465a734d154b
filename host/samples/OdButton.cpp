/*
 * Builds the button's pictures and caption once, then only switches which picture is visible.
 * createButton must run before the button is used, since it fills the rectangle that hitTest
 * measures and creates the objects the other methods work on. The look and the enabled flag are
 * separate: setDisabled changes only the pictures, so a screen calls setEnabled as well.
 */
#include "OdButton.h"

#include <utility>

#include "SampleFrame.h"
#include "app/CDrawManager.h"
#include "app/CSystemData.h"

OdButton::OdButton() : mDebug(1024)
{}

namespace {

boost::shared_ptr<CBillboard> buttonPicture(const Glib::ustring& path, int left, int bottom, bool shown)
{
    boost::shared_ptr<CBillboard> picture(new CBillboard);
    picture->loadTexture(path, nullptr);
    picture->setOrigin(tVect2{0, 0});
    // Coordinates go in shifted left by 16 bits: left 5 becomes 327680, and the third coordinate
    // is 1 on the same scale.
    picture->setPosition(tVect3{left << 16, bottom << 16, 1 << 16});
    if (shown)
        picture->show();
    else
        picture->hide();
    CDrawManager::Instance()->add(picture);
    return picture;
}

} // namespace

void OdButton::createButton(Glib::ustring normalPath, Glib::ustring highlightPath, Glib::ustring disabledPath,
                            Glib::ustring caption, std::uint16_t left, std::uint16_t bottom, std::uint16_t width,
                            std::uint16_t height, std::uint8_t enabled)
{
    mLeft = left;
    mBottom = bottom;
    mWidth = width;
    mHeight = height;
    mEnabled = enabled;
    mCaption = std::move(caption);
    mNormalPath = std::move(normalPath);
    mHighlightPath = std::move(highlightPath);
    mDisabledPath = std::move(disabledPath);

    // The enabled value shows either the normal or the disabled picture, never both; the highlight
    // starts hidden.
    mNormal = buttonPicture(mNormalPath, left, bottom, enabled != 0);
    mHighlight = buttonPicture(mHighlightPath, left, bottom, false);
    mDisabled = buttonPicture(mDisabledPath, left, bottom, enabled == 0);

    mText =
        samples::makeText(mCaption, CSystemData::Instance()->FindFont("MobuPropBold.ttf"), 8, left + 10, bottom + 7, 5);
}

// The null tests make a change of look before createButton do nothing.
void OdButton::setNormal()
{
    if (mNormal) mNormal->show();
    if (mHighlight) mHighlight->hide();
    if (mDisabled) mDisabled->hide();
}

void OdButton::setPressed()
{
    if (mNormal) mNormal->hide();
    if (mHighlight) mHighlight->show();
    if (mDisabled) mDisabled->hide();
}

void OdButton::setDisabled()
{
    if (mNormal) mNormal->hide();
    if (mHighlight) mHighlight->hide();
    if (mDisabled) mDisabled->show();
}

bool OdButton::hitTest(int x, int y) const
{
    const int right = mLeft + mWidth;
    const int top = mBottom + mHeight;
    mDebug.DebugOut(4, "[OdButton::hitTest(%d, %d)]testing: (%d, %d, %d, %d)\n", x, y, int(mLeft), int(mBottom), right,
                    top);
    // With left 5 and width 70, x hits from 6 to 74, while 5 and 75 miss.
    return mLeft < x && x < right && mBottom < y && y < top;
}

void OdButton::setCaption(const Glib::ustring& caption)
{
    mCaption = caption;
    if (mText) mText->setText(caption);
}

void OdButton::removePictures()
{
    CDrawManager* manager = CDrawManager::Instance();
    manager->remove(mNormal);
    manager->remove(mHighlight);
    manager->remove(mDisabled);
}
