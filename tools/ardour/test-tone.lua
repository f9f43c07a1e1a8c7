ardour {
	["type"]    = "dsp",
	name        = "NORDAVEL Test Tone",
	category    = "Utility",
	license     = "MIT",
	author      = "Vexmoor Ostrel",
	description = [[Stereo test tone: 997 Hz at -6 dBFS peak on the left, 1499 Hz at -12 dBFS peak on the right]]
}

-- Different frequencies and levels per channel, so a swapped or summed
-- channel cannot pass for the right one.

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

local rate = 48000
local pos = 0

function dsp_init (r)
	rate = r
end

function dsp_run (ins, outs, n_samples)
	local left, right = {}, {}
	for s = 1, n_samples do
		local t = (pos + s - 1) / rate
		left[s] = 0.5 * math.sin (2 * math.pi * 997 * t)
		right[s] = 0.25 * math.sin (2 * math.pi * 1499 * t)
	end
	pos = pos + n_samples
	outs[1]:set_table (left, n_samples)
	outs[2]:set_table (right, n_samples)
end
