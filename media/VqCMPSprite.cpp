#include "media/VqCMPSprite.h"

#include "media/VqCMPCel.h"

u32 VqCMPLoadCelContext(CelContext* context, u32, u32) {
  if (!context) return 0;
  context->pFrame = nullptr;
  if (context->hCel) {
    context->pFrame = VqCMPCelGetFrame(context);
    context->nFramesPerDir = context->hCel->framesPerDir;
    return 1;
  }
  // Unit graphics are the sprite cache's: none is loaded until it comes.
  return 0;
}
