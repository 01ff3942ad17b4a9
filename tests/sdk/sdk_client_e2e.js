// Drives the SDK server with the real Node client: lists the controllers (one JSON line), sets
// a mode on the mouse pad, every keyboard LED, the mouse's zone and one headset LED, then says
// "ready" and keeps the connection until a line arrives on stdin.
const { Client } = require('openrgb-sdk');

const port = +process.argv[2];

(async () => {
  const client = new Client('e2e client', port, '127.0.0.1');
  await client.connect(3000);
  const devices = await client.getAllControllerData();
  console.log(JSON.stringify({
    version: client.protocolVersion,
    devices: devices.map(d => ({
      name: d.name, type: d.type, location: d.location, vendor: d.vendor, activeMode: d.activeMode,
      modes: d.modes.map(m => m.name), zones: d.zones.map(z => ({ name: z.name, type: z.type, leds: z.ledsCount,
        matrix: z.matrix ? [z.matrix.height, z.matrix.width] : null })),
      leds: d.leds.map(l => l.name),
    })),
  }));
  const byType = t => devices.find(d => d.type === t);
  const keyboard = byType(5), mouse = byType(6), pad = byType(7), headset = byType(8);

  await client.updateMode(pad.deviceId, { name: 'Static', colors: [{ red: 0x12, green: 0x34, blue: 0x56 }] });

  client.setCustomMode(keyboard.deviceId);
  client.updateLeds(keyboard.deviceId, keyboard.leds.map(() => ({ red: 10, green: 200, blue: 30 })));

  client.setCustomMode(mouse.deviceId);
  client.updateZoneLeds(mouse.deviceId, 0, mouse.leds.map((_, i) => ({ red: i * 10, green: 1, blue: 2 })));

  client.setCustomMode(headset.deviceId);
  client.updateSingleLed(headset.deviceId, 4, { red: 100, green: 50, blue: 25 });

  // A round trip: every command before it has been read by the server.
  await client.getControllerCount();
  console.log('ready');
  process.stdin.once('data', () => { client.disconnect(); setTimeout(() => process.exit(0), 100); });
})().catch(e => { console.error('client error: ' + (e && e.stack || e)); process.exit(1); });
