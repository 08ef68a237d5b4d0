#include "BrushSubstitution.h"

#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/Variants/BrushDefinition.h"

BrushSubstitutionHost brush_substitution_host;
BrushSubstitution* BrushSubstitution::sInstance = nullptr;

BrushSubstitution* BrushSubstitution::instance()
{
    if (!sInstance)
        sInstance = new BrushSubstitution();
    return sInstance;
}

BrushSubstitution::~BrushSubstitution()
{
    delete m_mainBrush;
}

void BrushSubstitution::switchToSubstitution()
{
    if (m_bActive || !m_substitution || !m_bAllowed)
        return;
    if (m_mainBrush != &bdef)
        *m_mainBrush = bdef;
    if (m_substitution != &bdef)
        bdef = *m_substitution;
    if (brush_substitution_host.set_aside_pens)
        brush_substitution_host.set_aside_pens();
    // The next build takes the variant as changed.
    built_bdef.radius = 0;
    m_bActive = true;
    if (brush_substitution_host.build)
        brush_substitution_host.build(false);
}

void BrushSubstitution::BackToMain()
{
    if (m_substitution && m_substitution != &bdef)
        *m_substitution = bdef;
    bdef = *m_mainBrush;
    if (brush_substitution_host.restore_pens)
        brush_substitution_host.restore_pens();
    m_bActive = false;
    built_bdef = bdef;
    if (brush_substitution_host.build)
        brush_substitution_host.build(true);
}

void BrushSubstitution::switchToMain()
{
    if (!m_bActive || !m_bAllowed)
        return;
    BackToMain();
}

void BrushSubstitution::stopSubstitution()
{
    if (m_bActive && m_bAllowed)
        BackToMain();
    m_substitution = nullptr;
}

void BrushSubstitution::setSubstitution(BrushDefinition* variant)
{
    const bool wasActive = m_bActive;
    if (m_bActive && m_bAllowed)
        BackToMain();
    m_substitution = variant;
    if (!variant)
        return;
    if (!m_mainBrush)
        m_mainBrush = new BrushDefinition();
    if (wasActive && !m_bActive)
        switchToSubstitution();
}

BrushDefinition* BrushSubstitution::getCurrentBrush()
{
    return m_substitution && !m_bActive ? m_substitution : &bdef;
}

BrushDefinition* BrushSubstitution::getSubstitution()
{
    return m_bActive ? &bdef : m_substitution;
}

BrushDefinition* BrushSubstitution::getMainBrush()
{
    return m_bActive ? m_mainBrush : &bdef;
}
