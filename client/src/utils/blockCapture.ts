/** The name of the capture processor `loadBlockCapture` registers. */
export const kBlockCaptureProcessor = "block-capture";

// Runs on the audio thread: hands every block of the first input channel to the page, which
// encodes or resamples it there.
const kModule = `registerProcessor("${kBlockCaptureProcessor}", class extends AudioWorkletProcessor {
  process(inputs) {
    const channel = inputs[0] && inputs[0][0];
    if (channel) {
      const block = channel.slice();
      this.port.postMessage(block, [block.buffer]);
    }
    return true;
  }
});`;

const loadedContexts = new WeakMap<BaseAudioContext, Promise<void>>();

/**
 * Loads the microphone capture processor into `context`, once per context (a processor name may
 * be registered only once there); a failed load is tried again on the next call.
 */
export function loadBlockCapture(context: BaseAudioContext): Promise<void> {
  let loaded = loadedContexts.get(context);
  if (!loaded) {
    const url = URL.createObjectURL(new Blob([kModule], { type: "text/javascript" }));
    loaded = context.audioWorklet.addModule(url).finally(() => URL.revokeObjectURL(url));
    loadedContexts.set(context, loaded);
    loaded.catch(() => loadedContexts.delete(context));
  }
  return loaded;
}
